// A setup killed while it writes a large file: nothing of that file is left under its name, and
// what it left under its temporary name goes with the next setup, which installs the file whole
// and gives the group no link to a temporary file; the uninstaller removes such a file too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Installation.h"
#include "tests/e2e/Packages.h"
#include "tests/e2e/Wizard.h"

namespace qm::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kInstallDir[] = "C:\\Program Files\\Velko\\Quillmark\\";
constexpr char kLarge[] = "Manual.pdf";
// Large enough that writing it takes the setup far longer than the test takes to see it begin.
constexpr std::uintmax_t kLargeSize = 128ull << 20;

bool IsTemporaryName(const std::string& name) {
  return name.size() > 7 && name.rfind("~qm", 0) == 0 && name.substr(name.size() - 4) == ".tmp";
}

class KilledSetupTest : public WizardTest {
 protected:
  // The package's files: the large one (zeros, so the archive stays small), a read-me and the
  // program, in a folder of the prefix.
  fs::path MakeFiles() {
    const fs::path files = prefix.HostPath("C:\\qm") / "files";
    fs::create_directories(files);
    std::ofstream(files / kLarge, std::ios::binary).close();
    fs::resize_file(files / kLarge, kLargeSize);
    std::ofstream(files / "ReadMe.txt") << "Read me.\r\n";
    fs::copy_file(winetest::ShippedProgram("Quillmark.Exe"), files / "Quillmark.Exe");
    return files;
  }

  std::vector<std::string> Destination() { return FolderEntries(prefix, kInstallDir); }

  // The first file of the destination that holds some of the large file's bytes: under a
  // temporary name, or under its own; nothing when the deadline passes first.
  std::optional<std::string> WaitForTheLargeFileBeingWritten() {
    const fs::path folder = prefix.HostPath("C:\\Program Files") / "Velko" / "Quillmark";
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if ((IsTemporaryName(name) || name == kLarge) && entry.file_size(error) > 0 && !error) {
          return name;
        }
      }
      std::this_thread::sleep_for(1ms);  // a poll of the state, not a wait for a time
    }
    return std::nullopt;
  }

  // From the Welcome page to the Setup Progress page, each page shot as the user sees it.
  DriverRun WalkToSetupProgress(const std::string& label) {
    DriverScript script;
    script.Add({"wait-window"});
    WalkToFilesAndLocations(
        script, {Shot(label + "-0-welcome"), "", Shot(label + "-1-license-accepted"), ""});
    script.Add({"wait", "NextPB", "enabled", "1", "60000"});
    script.Add({"screenshot", Shot(label + "-2-files-locations")});
    StartInstallation(script);
    script.Add({"wait", "TabSheet4", "visible", "1", "30000"});
    script.Add({"screenshot", Shot(label + "-3-setup-progress")});
    return driver.Run(script, 120s);
  }

  std::string ProgramGroup() {
    return UserFolder(prefix) +
           "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Velko\\Quillmark";
  }
};

TEST_F(KilledSetupTest, LeavesNoPartOfTheLargeFileUnderItsNameAndTheNextSetupClearsUp) {
  BuildSetup(prefix, "AppName = Velko Quillmark\nMailProg = Outlook\nVersion = 1.0.0\n",
             MakeFiles(), kSetupExe);
  UseOutlookAsDefaultClient(prefix);
  prefix.SetString("HKLM\\Software\\Microsoft\\Office\\9.0\\Common", "Path", "C:\\Office");

  // The first setup, ended while it writes the large file, as a killed process ends.
  {
    winetest::WineProcess setup = StartSetup();
    const DriverRun walk = WalkToSetupProgress("killed");
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    const std::optional<std::string> temporary = WaitForTheLargeFileBeingWritten();
    setup.Wait(0ms);  // killed there and then, with the prefix's every process
    ASSERT_TRUE(temporary.has_value()) << "the large file was never written";
    ASSERT_NE(*temporary, kLarge) << "written under its own name";
    const std::vector<std::string> left = Destination();
    EXPECT_EQ(std::count(left.begin(), left.end(), kLarge), 0) << "a part under its own name";
    ASSERT_EQ(std::count(left.begin(), left.end(), *temporary), 1);
    const std::uintmax_t written = fs::file_size(prefix.HostPath(kInstallDir + *temporary));
    EXPECT_LT(written, kLargeSize) << "killed before the file was whole";
    std::cout << "killed with " << written << " of " << kLargeSize << " bytes written\n";
  }

  // The next setup runs through and leaves the large file whole, and no temporary file.
  {
    winetest::WineProcess setup = StartSetup();
    DriverRun walk = WalkToSetupProgress("again");
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    DriverScript finish;
    finish.Add({"wait", "ExitPB", "text", "Finish", "120000"});
    finish.Add({"screenshot", Shot("again-4-thank-you")});
    finish.Add({"press", "ExitPB"});
    finish.Add({"wait-gone", "30000"});
    const DriverRun done = driver.Run(finish, 180s);
    EXPECT_EQ(done.exitCode, 0) << done.output;
    EXPECT_FALSE(setup.Wait(30s).timedOut);
  }
  EXPECT_EQ(Destination(),
            (std::vector<std::string>{"License.Rtf", kLarge, "Quillmark.Exe", "ReadMe.txt",
                                      "Uninstall.000", "Uninstall.Exe"}));
  EXPECT_EQ(fs::file_size(prefix.HostPath(std::string(kInstallDir) + kLarge)), kLargeSize);
  EXPECT_EQ(FolderEntries(prefix, ProgramGroup()),
            (std::vector<std::string>{"License.lnk", "Manual.lnk", "Quillmark.lnk", "ReadMe.lnk",
                                      "Uninstall.lnk"}));

  // What another killed setup left, and the uninstaller, which the list of programs starts.
  prefix.WriteFile(std::string(kInstallDir) + "~qm7.tmp", "cut short");
  const auto command = prefix.ReadValue(
      "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velko Quillmark",
      "Uninstallstring");
  ASSERT_TRUE(command.has_value());
  winetest::WineProcess uninstaller =
      prefix.Start(command->text.substr(1, command->text.size() - 2));
  DriverScript script;
  script.Add({"wait-box", "30000"});
  script.Add({"screenshot", Shot("uninstall-0-question"), "screen"});
  script.Add({"answer-box", "yes"});
  const auto report = script.Add({"wait-box", "60000"});
  script.Add({"screenshot", Shot("uninstall-1-done"), "screen"});
  script.Add({"answer-box", "ok"});
  script.Add({"wait-no-process", "Uninstall.Exe", "30000"});
  const DriverRun run = driver.Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_GT(run.steps.size(), report) << run.output;
  EXPECT_EQ(run.steps[report]["text"], "Velko Quillmark was removed from your computer.");
  EXPECT_FALSE(uninstaller.Wait(30s).timedOut);
  EXPECT_FALSE(prefix.FileExists(kInstallDir));
  EXPECT_FALSE(prefix.FileExists(ProgramGroup()));
}

}  // namespace
}  // namespace qm::e2e
