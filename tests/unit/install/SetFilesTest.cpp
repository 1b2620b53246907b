#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datafile/PackageNames.h"
#include "datafile/TDataFile.h"
#include "install/SetFiles.h"
#include "platform/Exception.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/Bytes.h"
#include "tests/unit/install/TestWindow.h"

namespace qm::install {
namespace {

using platform::RootKey;
using platform::sim::SimPrograms;
using qm::test::MakeDll;

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kSettings[] = "Software\\Velko\\Quillmark";
constexpr char kDestination[] = "D:\\Apps\\Velko\\Quillmark";
constexpr char kInstallDir[] = "D:\\Apps\\Velko\\Quillmark\\";

class SetFilesTest : public ::testing::Test {
 protected:
  SetFilesTest() {
    sim.files.AddDrive('D', platform::DriveType::Fixed);
    state.FullAppName = "Velko Quillmark";
    state.ShortAppName = "Quillmark";
    state.MailProg = datafile::kOutlookExpress;
    state.MailProgExe = "C:\\Program Files\\Outlook Express\\msimn.exe";
    state.TempDir = "C:\\users\\root\\Temp\\";
  }

  void Install() { SetFiles(sim.Get(), state, kDestination, window); }

  // The error SetFiles ends with.
  std::string InstallError() {
    try {
      Install();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }

  std::optional<std::string> Setting(const std::string& name) const {
    return sim.registry.ReadText(RootKey::CurrentUser, kSettings, name);
  }
  std::optional<std::uint32_t> NumberSetting(const std::string& name) const {
    return sim.registry.ReadDword(RootKey::CurrentUser, kSettings, name);
  }
  std::optional<std::string> AutoStart() const {
    return sim.registry.ReadText(RootKey::LocalMachine, kRun, "Quillmark");
  }
  std::string UninstallAppName() {
    datafile::TDataFile data(sim.files, std::string(kInstallDir) + "Uninstall.000");
    return data.ReadString("Setup", "AppName", "<none>");
  }

  platform::sim::SimMachine sim;
  TestWindow window{sim};
  SetupState state;
};

TEST_F(SetFilesTest, AnimatesForSixSecondsThenWritesTheFilesAndSettings) {
  bool uninstallDataBeforeLicence = true;
  window.onSaveLicense = [&] {
    uninstallDataBeforeLicence = sim.files.FileExists(std::string(kInstallDir) + "Uninstall.000");
  };

  Install();

  EXPECT_EQ(state.InstallDir, kInstallDir);
  EXPECT_TRUE(sim.files.DirectoryExists(kInstallDir));
  EXPECT_EQ(window.max, 10);
  ASSERT_EQ(window.positions.size(), 10u);
  // Each position is held for its wait by the tick count: 928 ms at first, 72 ms less each time.
  std::uint32_t total = 0;
  for (int p = 1; p <= 10; ++p) {
    EXPECT_EQ(window.positions[p - 1].position, p);
    const std::uint32_t wait = 1000 - 72 * p;
    const std::uint32_t shownUntil = p < 10 ? window.positions[p].tick : sim.system.TickCount();
    const std::uint32_t held = shownUntil - window.positions[p - 1].tick;
    EXPECT_GT(held, wait) << "position " << p;
    EXPECT_LT(held, wait + 10) << "position " << p;
    total += wait;
  }
  EXPECT_EQ(total, 6040u);
  EXPECT_GT(window.processed, 0);

  EXPECT_EQ(window.savedLicenses,
            std::vector<std::string>{std::string(kInstallDir) + "License.Rtf"});
  EXPECT_FALSE(uninstallDataBeforeLicence);
  EXPECT_EQ(UninstallAppName(), "Velko Quillmark");

  EXPECT_EQ(AutoStart(), "\"D:\\Apps\\Velko\\Quillmark\\Quillmark.Exe\"");
  EXPECT_EQ(sim.registry.ValueNames(RootKey::CurrentUser, kSettings),
            (std::vector<std::string>{"Application Path", "FirstTime", "OEFile"}));
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
  EXPECT_EQ(NumberSetting("FirstTime"), 1u);
  EXPECT_EQ(Setting("OEFile"), "C:\\Program Files\\Outlook Express\\msimn.exe");
  EXPECT_TRUE(sim.programs.Starts().empty());
  EXPECT_EQ(sim.files.CurrentFolder(), "C:\\");
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(SetFilesTest, AnExistingDestinationAndOneWithATrailingBackslashAreTakenAsTheyAre) {
  sim.files.CreateDirectories("D:\\Q");
  SetFiles(sim.Get(), state, "D:\\Q\\", window);
  EXPECT_EQ(state.InstallDir, "D:\\Q\\");
  EXPECT_EQ(Setting("Application Path"), "D:\\Q\\");
  EXPECT_EQ(AutoStart(), "\"D:\\Q\\Quillmark.Exe\"");
}

struct LaunchCase {
  const char* name;
  bool msimnAutoStart;          // a Run value that starts Outlook Express
  std::optional<int> earlier;   // "Launch OE" of an earlier installation
  std::optional<int> launchOE;  // afterwards
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchOETest : public SetFilesTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchOETest, RecordsThatTheMailProgramStartedWithWindows) {
  const LaunchCase& c = GetParam();
  if (c.msimnAutoStart) {
    sim.registry.SeedString(RootKey::CurrentUser, kRun, "MSIMN", "C:\\oe\\msimn.exe /nosplash");
  }
  if (c.earlier) {
    sim.registry.SeedDword(RootKey::CurrentUser, kSettings, "Launch OE",
                           static_cast<std::uint32_t>(*c.earlier));
  }
  Install();
  EXPECT_EQ(state.AutoStartRemoved, c.msimnAutoStart);
  EXPECT_FALSE(sim.registry.ValueExists(RootKey::CurrentUser, kRun, "MSIMN"));
  const std::optional<std::uint32_t> launch = NumberSetting("Launch OE");
  if (c.launchOE) {
    EXPECT_EQ(launch, static_cast<std::uint32_t>(*c.launchOE));
  } else {
    EXPECT_FALSE(launch.has_value());
  }
  // The program's own auto-start value is written after the search, so it is never removed.
  EXPECT_TRUE(AutoStart().has_value());
}

INSTANTIATE_TEST_SUITE_P(Install, LaunchOETest,
                         ::testing::Values(LaunchCase{"Removed", true, std::nullopt, 1},
                                           LaunchCase{"NoneFound", false, std::nullopt,
                                                      std::nullopt},
                                           LaunchCase{"EarlierZeroStays", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetFilesTest, OutlookRegistersTheComponentFromTheDestination) {
  state.MailProg = datafile::kOutlook;
  sim.files.SeedFile(std::string(kInstallDir) + "Quillmark.Dll", MakeDll({"DllRegisterServer"}));
  std::optional<std::string> pathDuringRun;
  bool uninstallDataDuringRun = false;
  sim.programs.OnStart = [&](const SimPrograms::StartCall&) {
    return SimPrograms::Run{2, [&] {
                              pathDuringRun = Setting("Application Path");
                              uninstallDataDuringRun =
                                  sim.files.FileExists(std::string(kInstallDir) + "Uninstall.000");
                            }};
  };

  Install();

  ASSERT_EQ(sim.programs.Starts().size(), 1u);
  EXPECT_EQ(sim.programs.Starts()[0].program, "C:\\windows\\system32\\regsvr32.exe");
  EXPECT_EQ(sim.programs.Starts()[0].parameters,
            "/s \"D:\\Apps\\Velko\\Quillmark\\Quillmark.Dll\"");
  EXPECT_EQ(sim.programs.Starts()[0].currentFolder, kDestination);
  ASSERT_EQ(sim.programs.Loads().size(), 1u);
  EXPECT_EQ(sim.programs.Loads()[0].path, "D:\\Apps\\Velko\\Quillmark\\Quillmark.Dll");
  // The settings come only after the tool has ended.
  EXPECT_TRUE(uninstallDataDuringRun);
  EXPECT_FALSE(pathDuringRun.has_value());
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
  // The destination stays the current folder for the rest of the run.
  EXPECT_EQ(sim.files.CurrentFolder(), kDestination);
  EXPECT_FALSE(AutoStart().has_value());
  EXPECT_FALSE(state.AutoStartRemoved);
  // Without an App Paths entry for Outlook there is no path to keep.
  EXPECT_EQ(state.MailProgExe, "");
  EXPECT_FALSE(Setting("OEFile").has_value());
}

TEST_F(SetFilesTest, OutlookTakesTheMailProgramFromItsAppPathsEntry) {
  state.MailProg = datafile::kOutlook;
  sim.files.SeedFile("C:\\Program Files\\Microsoft Office\\Office\\OUTLOOK.EXE",
                     std::string_view("MZ"));
  sim.SetString(RootKey::LocalMachine,
                "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Outlook.exe", "",
                "C:\\Program Files\\Microsoft Office\\Office\\OUTLOOK.EXE");
  Install();
  EXPECT_EQ(state.MailProgExe, "C:\\Program Files\\Microsoft Office\\Office\\OUTLOOK.EXE");
  EXPECT_EQ(Setting("OEFile"), state.MailProgExe);
}

TEST_F(SetFilesTest, OutlookWithoutTheComponentGoesOnInSilence) {
  state.MailProg = datafile::kOutlook;
  Install();
  EXPECT_TRUE(sim.programs.Starts().empty());
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
  EXPECT_EQ(sim.files.CurrentFolder(), kDestination);
}

TEST_F(SetFilesTest, AnotherTargetRunsNeitherBranch) {
  // Close to the Outlook Express text, but not it.
  state.MailProg = "Microsoft Outlook Express";
  sim.registry.SeedString(RootKey::CurrentUser, kRun, "MSIMN", "C:\\oe\\msimn.exe");
  sim.files.SeedFile(std::string(kInstallDir) + "Quillmark.Dll", MakeDll({"DllRegisterServer"}));
  Install();
  EXPECT_TRUE(sim.programs.Loads().empty());
  EXPECT_FALSE(AutoStart().has_value());
  EXPECT_TRUE(sim.registry.ValueExists(RootKey::CurrentUser, kRun, "MSIMN"));
  EXPECT_EQ(sim.files.CurrentFolder(), "C:\\");
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
  EXPECT_EQ(NumberSetting("FirstTime"), 1u);
  // The branch of every target but Outlook Express: the path from Outlook's App Paths entry.
  EXPECT_EQ(state.MailProgExe, "");
  EXPECT_FALSE(Setting("OEFile").has_value());
}

TEST_F(SetFilesTest, AFailingLicenceSaveIsSwallowed) {
  window.onSaveLicense = [] { throw EFCreateError("Cannot create file \"x\". Access is denied"); };
  Install();
  EXPECT_FALSE(sim.files.FileExists(std::string(kInstallDir) + "License.Rtf"));
  EXPECT_EQ(UninstallAppName(), "Velko Quillmark");
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
}

TEST_F(SetFilesTest, AUserWhoMayNotWriteTheMachinesKeysStopsAtTheAutoStartValue) {
  sim.registry.SetAdministrator(false);
  EXPECT_EQ(InstallError(), "Failed to set data for 'Quillmark'");
  EXPECT_EQ(window.positions.size(), 10u);
  EXPECT_TRUE(sim.files.FileExists(std::string(kInstallDir) + "License.Rtf"));
  EXPECT_EQ(UninstallAppName(), "Velko Quillmark");
  EXPECT_FALSE(AutoStart().has_value());
  EXPECT_FALSE(sim.registry.Exists(RootKey::CurrentUser, kSettings));
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(SetFilesTest, AWrongTypeAmongTheAutoStartValuesEndsTheInstallation) {
  sim.registry.SeedDword(RootKey::LocalMachine, kRun, "Counter", 7);
  EXPECT_EQ(InstallError(), "Invalid data type for 'Counter'");
  EXPECT_FALSE(AutoStart().has_value());
  EXPECT_FALSE(sim.registry.Exists(RootKey::CurrentUser, kSettings));
}

TEST_F(SetFilesTest, AnAppPathsEntryOfTheWrongTypeEndsTheInstallationAfterTheFirstSettings) {
  state.MailProg = datafile::kOutlook;
  sim.registry.SeedDword(RootKey::LocalMachine,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Outlook.exe", "",
                         1);
  EXPECT_EQ(InstallError(), "Invalid data type for ''");
  EXPECT_EQ(Setting("Application Path"), kInstallDir);
  EXPECT_EQ(NumberSetting("FirstTime"), 1u);
  EXPECT_FALSE(Setting("OEFile").has_value());
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(SetFilesTest, AnUninstallDataFileThatCannotBeWrittenEndsTheInstallation) {
  sim.files.CreateDirectories(kInstallDir);
  sim.files.SeedFile(std::string(kInstallDir) + "Uninstall.000", std::string_view(""));
  sim.files.SetHeldByOtherProcess(std::string(kInstallDir) + "Uninstall.000", true);
  const std::string error = InstallError();
  EXPECT_EQ(error.rfind("Cannot ", 0), 0u) << error;
  EXPECT_FALSE(AutoStart().has_value());
  EXPECT_FALSE(sim.registry.Exists(RootKey::CurrentUser, kSettings));
}

struct SettingsKeyCase {
  const char* name;
  const char* mailProg;
};

void PrintTo(const SettingsKeyCase& c, std::ostream* os) { *os << c.name; }

class SettingsKeyTest : public SetFilesTest,
                        public ::testing::WithParamInterface<SettingsKeyCase> {};

TEST_P(SettingsKeyTest, AKeyThatDoesNotOpenWritesNoSettingAndSaysNothing) {
  state.MailProg = GetParam().mailProg;
  sim.registry.SetReadOnly(RootKey::CurrentUser, "Software\\Velko");
  Install();
  EXPECT_TRUE(sim.registry.ValueNames(RootKey::CurrentUser, kSettings).empty());
  EXPECT_EQ(state.MailProgExe, "C:\\Program Files\\Outlook Express\\msimn.exe");
  EXPECT_EQ(UninstallAppName(), "Velko Quillmark");
}

INSTANTIATE_TEST_SUITE_P(Install, SettingsKeyTest,
                         ::testing::Values(SettingsKeyCase{"OutlookExpress",
                                                           datafile::kOutlookExpress},
                                           SettingsKeyCase{"Outlook", datafile::kOutlook}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::install
