// Libraries planted beside the shipped programs, as a web page can leave them in the download
// folder beside a setup: under Wine told to look for them where Windows would (the program's
// folder first), none of them is loaded by the setup's whole journey, by the demo product or by
// the uninstaller from the product's folder and from its copy's folder; and each would be
// loaded by a program that names it plainly. Wine's loader log of each of our processes shows
// every library it loads, each from the system folder and each named in the tables below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/LineList.h"
#include "platform/win32/PreloadLists.h"
#include "tests/e2e/Wizard.h"

namespace qm::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What each process loads under Wine 8 (Debian 12), measured with WINEDEBUG=-all,+pid,+loaddll
// on the process (the log this test reads), in the order of the log:
//   the setup, the whole journey: kernelbase kernel32 msvcrt ucrtbase sechost advapi32 zlib1
//     version win32u user32 gdi32 imm32 (so far the imports, kernel32, user32, gdi32, advapi32
//     and msvcrt, and theirs, before the program runs), then msimg32 usp10 uxtheme winex11.drv
//     rpcrt4 combase ole32 oleaut32 shcore shlwapi comctl32 winmm msacm32 msvfw32 shell32
//     compstui winspool.drv comdlg32 riched20 (its preloads and what they import, then shell32
//     and ole32 again for the program itself)
//   the demo product, started by Finish and from its folder: the same imports, then msimg32
//     usp10 uxtheme winex11.drv rpcrt4 combase ole32 oleaut32 shcore shlwapi
//   the uninstaller from the product's folder and its copy: the same imports, then the demo
//     product's preloads and comctl32 shell32
// Nothing else, and all of it from the system folder. Every library below is planted beside the
// program under test, and Wine told to look for it in the program's folder first ("NAME=n,b").
struct Planted {
  const char* file;
  const char* loadedBy;
};
const Planted kPlanted[] = {
    {"comctl32.dll", "the setup itself, for its controls"},
    {"riched20.dll", "the setup itself, for the licence"},
    {"comdlg32.dll", "the setup itself, for the open-file dialog of the manual choice"},
    {"shell32.dll", "the setup and the uninstaller, for the shell's folders, links and starts"},
    {"ole32.dll", "the setup and the uninstaller, for COM and the shell's link object"},
    {"shlwapi.dll", "preloaded; the shell imports it"},
    {"shcore.dll", "imported by Wine's shlwapi (and by Windows' from Windows 8.1)"},
    {"rpcrt4.dll", "imported by ole32.dll (Wine's and Windows')"},
    {"combase.dll", "imported by ole32.dll (Wine's, and Windows' from Windows 8)"},
    {"uxtheme.dll", "preloaded; Wine's user32 and common controls load it by name"},
    {"msimg32.dll", "preloaded; the common controls and the themes load it"},
    {"usp10.dll", "preloaded; the rich edit control imports it"},
    {"oleaut32.dll", "preloaded; the rich edit control and the shell import it"},
    {"msvfw32.dll", "preloaded by the setup; Wine's animation control loads it for the clip"},
    {"winmm.dll", "preloaded by the setup; msvfw32.dll imports it"},
    {"msacm32.dll", "preloaded by the setup; winmm.dll imports it"},
    {"winspool.drv", "imported by comdlg32.dll, which the setup loads from the system folder"},
    {"compstui.dll", "imported by Wine's winspool.drv"},
};

// Loaded too, and not planted: a planted one would be taken as the process starts, before any
// code of ours runs, because Wine has no KnownDLLs and takes a name it is told to search
// natively from the program's folder even where Windows never looks for it there. Each is
// imported by the programs, or imported (or, imm32, loaded) by one of Wine's libraries that the
// programs import; Windows takes a known library from the system folder, and with it the known
// library's own imports.
struct NotPlanted {
  const char* file;
  const char* reason;
};
constexpr char kImported[] =
    "imported by the programs: a known library on every supported Windows "
    "(scripts/known-dlls.txt)";
const NotPlanted kNotPlanted[] = {
    {"kernel32.dll", kImported},
    {"user32.dll", kImported},
    {"gdi32.dll", kImported},
    {"advapi32.dll", kImported},
    {"msvcrt.dll", kImported},
    {"kernelbase.dll", "imported by Wine's kernel32 (and by Windows' from Windows 7)"},
    {"sechost.dll", "imported by Wine's advapi32 (and by Windows' from Windows 7)"},
    {"ucrtbase.dll", "imported by Wine's msvcrt and sechost"},
    {"win32u.dll", "imported by Wine's user32 and gdi32 (and by Windows' from Windows 10)"},
    {"zlib1.dll", "imported by Wine's user32; not a library of Windows"},
    {"version.dll", "imported by Wine's user32"},
    {"imm32.dll", "loaded by name by Wine's user32 as it starts; a known library from Windows 7"},
    {"winex11.drv", "Wine's display driver, which user32 loads from the system folder"},
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// "comctl32,riched20,...=n,b": Wine looks for each in the program's folder first, as Windows
// does for a library that is not a known one.
std::string NativeFirst() {
  std::string names;
  for (const Planted& planted : kPlanted) {
    std::string name = planted.file;
    if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".dll")
      name.resize(name.size() - 4);
    names += (names.empty() ? "" : ",") + name;
  }
  return names + "=n,b";
}

// The libraries each process loaded, by the path the loader gives, from the log of
// WINEDEBUG=-all,+pid,+loaddll: "0024:0028:trace:loaddll:build_module Loaded L"C:\\x.dll" at
// 7B000000: builtin". The first one of a process is its program.
std::map<std::string, std::vector<std::string>> LoadsByProcess(const std::string& log) {
  std::map<std::string, std::vector<std::string>> loads;
  std::istringstream lines(log);
  const std::string marker = ":trace:loaddll:build_module Loaded L\"";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t from = at + marker.size();
    const std::size_t to = line.find('"', from);
    if (to == std::string::npos) continue;
    std::string path;
    for (std::size_t i = from; i < to; ++i) {
      if (line[i] == '\\' && i + 1 < to && line[i + 1] == '\\') ++i;
      path += line[i];
    }
    loads[line.substr(0, line.find(':'))].push_back(path);
  }
  return loads;
}

class PlantedLibrariesTest : public WizardTest {
 protected:
  PlantedLibrariesTest() {
    options.dllOverrides = NativeFirst();
    options.debugChannels = "-all,+pid,+loaddll";
  }

  // A planted library of every name in the table, in the folder (with a trailing backslash).
  void PlantBeside(const std::string& folder) {
    for (const Planted& planted : kPlanted) {
      prefix.CopyIn(winetest::Win32Program("QmPlantedSystemLibrary.dll"), folder + planted.file);
    }
    plantedFolders.push_back(folder);
  }

  // Each planted library that was loaded, with the program that loaded it; the markers go.
  std::vector<std::string> TakeMarkers() {
    std::vector<std::string> loaded;
    for (const std::string& folder : plantedFolders) {
      for (const Planted& planted : kPlanted) {
        const std::string marker = folder + planted.file + ".loaded";
        if (!prefix.FileExists(marker)) continue;
        loaded.push_back(folder + planted.file + " by " + prefix.ReadFile(marker));
        fs::remove(prefix.HostPath(marker));
      }
    }
    return loaded;
  }

  // Every process of `programs` in the log loaded nothing but the tables' libraries from the
  // system folder; returns how many of those processes there were.
  int ExpectSystemLibrariesOnly(const std::string& log, const std::vector<std::string>& programs) {
    std::set<std::string> known;
    for (const Planted& planted : kPlanted) known.insert(planted.file);
    for (const NotPlanted& other : kNotPlanted) known.insert(other.file);
    int processes = 0;
    for (const auto& [pid, paths] : LoadsByProcess(log)) {
      const std::string program = Lower(paths.front());
      if (std::none_of(programs.begin(), programs.end(),
                       [&](const std::string& p) { return Lower(p) == program; })) {
        continue;
      }
      ++processes;
      SCOPED_TRACE(paths.front());
      EXPECT_GT(paths.size(), 5u) << "the log holds too little of the process to judge";
      for (std::size_t i = 1; i < paths.size(); ++i) {
        const std::string path = Lower(paths[i]);
        EXPECT_EQ(path.rfind("c:\\windows\\system32\\", 0), 0u) << paths[i];
        EXPECT_TRUE(known.count(FileName(path)) == 1)
            << paths[i] << ": a library no table names; plant it, or say why not";
      }
    }
    return processes;
  }

  // The next message box of any program: its screenshot and its answer, then, where one is
  // named, the end of that program. Returns the box as the driver read it.
  DriverStep AnswerBox(const std::string& shot, const char* answer,
                       const char* endingProgram = nullptr) {
    DriverScript script;
    script.Add({"wait-box", "60000"});
    script.Add({"screenshot", Shot(shot), "screen"});
    script.Add({"answer-box", answer});
    if (endingProgram != nullptr) script.Add({"wait-no-process", endingProgram, "30000"});
    const DriverRun run = driver.Run(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.steps.empty() ? DriverStep{"wait-box", {}} : run.steps[0];
  }

  winetest::StartOptions options;
  std::vector<std::string> plantedFolders;
};

TEST_F(PlantedLibrariesTest, NoShippedProgramLoadsALibraryPlantedBesideIt) {
  UseDemoSetup("QuillmarkSetup.exe");
  // No default mail client and no mail program: the search finds nothing and the manual choice
  // opens the open-file dialog.
  RemoveDefaultClient(prefix);
  PlantBeside("C:\\Setup\\");

  // The positive control: a program beside the planted libraries that loads each by its bare
  // name, with the same overrides, loads every one of them; each marker names its own library.
  prefix.CopyIn(winetest::Win32Program("QmLoadProbe.exe"), "C:\\Setup\\QmLoadProbe.exe");
  std::vector<std::string> names = {"plain"};
  for (const Planted& planted : kPlanted) names.push_back(planted.file);
  const winetest::RunResult control =
      prefix.Start("C:\\Setup\\QmLoadProbe.exe", names, options).Wait(60s);
  ASSERT_EQ(control.exitCode, 0) << control.output << control.errors;
  std::vector<std::string> expected;
  for (const Planted& planted : kPlanted) {
    expected.push_back(std::string("C:\\Setup\\") + planted.file +
                       " by C:\\Setup\\QmLoadProbe.exe");
  }
  ASSERT_EQ(TakeMarkers(), expected) << control.output;

  // The setup, started in its folder as a double click in the download folder starts it.
  options.currentFolder = "C:\\Setup";
  winetest::WineProcess setup = prefix.Start(kSetupExe, {}, options);
  DriverScript script;
  script.Add({"wait-window"});
  const auto warning = script.Add({"wait-box", "120000"});
  script.Add({"screenshot", Shot("0-not-found"), "screen"});
  script.Add({"answer-box", "ok"});
  script.Add({"wait-open-file"});
  script.Add({"screenshot", Shot("0-open-file"), "screen"});
  script.Add({"open-file", "C:\\users\\Public\\msimn.exe"});
  script.Add({"wait-no-box", "3000"});
  WalkToFilesAndLocations(script,
                          {Shot("0-welcome"), Shot("1-license"), "", Shot("2-files-locations")});
  script.Add({"press", "PathPB"});
  script.Add({"wait-class", "#32770"});
  script.Add({"screenshot", Shot("2-folder-browser"), "screen"});
  script.Add({"browse", "C:\\"});
  const auto folder = script.Add({"read", "fPath"});
  script.Add({"screenshot", Shot("2-folder-chosen")});
  StartInstallation(script);
  script.Add({"wait", "ExitPB", "text", "Finish", "60000"});
  script.Add({"screenshot", Shot("4-thank-you")});
  script.Add({"press", "ExitPB"});
  script.Add({"wait-gone", "30000"});
  const DriverRun run = driver.Run(script, 300s);
  // Named first: a planted library that was loaded may well have stopped the journey.
  EXPECT_EQ(TakeMarkers(), std::vector<std::string>{});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_GT(run.steps.size(), folder) << run.output;
  EXPECT_EQ(run.steps[warning]["title"], "Warning");
  const std::string installDir = run.steps[folder]["text"] + "\\";
  EXPECT_EQ(installDir, "C:\\Velko\\Quillmark\\");

  // Finish started the installed product, which shows the settings the setup wrote.
  EXPECT_EQ(AnswerBox("5-product-started", "ok", "Quillmark.Exe")["title"], "Velko Quillmark");
  const winetest::RunResult setupEnd = setup.Wait(30s);
  EXPECT_FALSE(setupEnd.timedOut);
  EXPECT_EQ(TakeMarkers(), std::vector<std::string>{});
  EXPECT_EQ(ExpectSystemLibrariesOnly(setupEnd.errors, {kSetupExe, installDir + "Quillmark.Exe"}),
            2);

  // The demo product from its folder, with the libraries planted beside it.
  PlantBeside(installDir);
  options.currentFolder = installDir;
  winetest::WineProcess product = prefix.Start(installDir + "Quillmark.Exe", {}, options);
  const std::string settings = AnswerBox("6-product-from-its-folder", "ok")["text"];
  EXPECT_NE(settings.find("Application Path: " + installDir), std::string::npos) << settings;
  const winetest::RunResult productEnd = product.Wait(30s);
  EXPECT_EQ(productEnd.exitCode, 0);
  EXPECT_EQ(TakeMarkers(), std::vector<std::string>{});
  EXPECT_EQ(ExpectSystemLibrariesOnly(productEnd.errors, {installDir + "Quillmark.Exe"}), 1);

  // The uninstaller from the product's folder, as the list of installed programs starts it:
  // its question, answered No, so that the copy below has the installation to remove.
  const std::string uninstaller = installDir + "Uninstall.Exe";
  winetest::WineProcess original = prefix.Start(uninstaller, {}, options);
  EXPECT_EQ(AnswerBox("7-uninstall-question", "no")["text"],
            "Remove Velko Quillmark and all of its components?");
  const winetest::RunResult originalEnd = original.Wait(30s);
  EXPECT_EQ(originalEnd.exitCode, 0);
  EXPECT_EQ(TakeMarkers(), std::vector<std::string>{});
  EXPECT_EQ(ExpectSystemLibrariesOnly(originalEnd.errors, {uninstaller}), 1);

  // Its copy in a folder of the copy's name under the temporary folder, with the libraries
  // planted there too, started as the uninstaller starts it; it removes the installation.
  const std::string copyFolder = TempDir() + "QuillmarkUninstall-0000C0DE";
  const std::string copy = copyFolder + "\\Uninstall.Exe";
  prefix.CopyIn(prefix.HostPath(uninstaller), copy);
  PlantBeside(copyFolder + "\\");
  prefix.CopyIn(winetest::Win32Program("QmLoadProbe.exe"), "C:\\qm\\QmLoadProbe.exe");
  options.currentFolder.clear();
  winetest::WineProcess starter = prefix.Start(
      "C:\\qm\\QmLoadProbe.exe",
      {"successor", copy, copyFolder, installDir.substr(0, installDir.size() - 1)}, options);
  // Everything the package installed went; the planted files kept the folder.
  EXPECT_EQ(AnswerBox("8-uninstall-copy-done", "ok", "Uninstall.Exe")["text"],
            "Velko Quillmark was removed from your computer.\r\n\r\nThese folders were kept "
            "because they hold files that were not installed:\r\n\r\n" +
                installDir.substr(0, installDir.size() - 1));
  const winetest::RunResult starterEnd = starter.Wait(30s);
  EXPECT_EQ(starterEnd.exitCode, 0);
  EXPECT_FALSE(prefix.FileExists(installDir + "Quillmark.Exe"));
  EXPECT_EQ(TakeMarkers(), std::vector<std::string>{});
  EXPECT_EQ(ExpectSystemLibrariesOnly(starterEnd.errors, {copy}), 1);
}

// Where the system cannot keep the program's folder out of the search (before Windows 8 without
// its update), the preloads do: after them, a load by bare name, as Windows' own code makes it,
// finds the library from the system folder already loaded and searches nothing. The probe
// preloads each program's list as the programs do, with every name of it planted beside it, and
// does not narrow the search, which Wine would allow.
TEST_F(PlantedLibrariesTest, PreloadsAnswerLoadsByNameWithoutSearching) {
  struct List {
    const char* name;
    std::span<const char* const> files;
  };
  for (const List& list : {List{"setup", platform::win32::kSetupLibraries},
                           List{"message-box", platform::win32::kMessageBoxLibraries},
                           List{"uninstaller", platform::win32::kUninstallerLibraries}}) {
    SCOPED_TRACE(list.name);
    const std::string folder = std::string("C:\\") + list.name + "\\";
    std::string overrides;
    for (const std::string file : list.files) {
      prefix.CopyIn(winetest::Win32Program("QmPlantedSystemLibrary.dll"), folder + file);
      overrides += (overrides.empty() ? "" : ",") + file.substr(0, file.rfind('.'));
    }
    prefix.CopyIn(winetest::Win32Program("QmLoadProbe.exe"), folder + "QmLoadProbe.exe");
    winetest::StartOptions nativeFirst;
    nativeFirst.dllOverrides = overrides + "=n,b";
    const winetest::RunResult preloaded =
        prefix.Start(folder + "QmLoadProbe.exe", {"preloaded", list.name}, nativeFirst).Wait(60s);
    ASSERT_EQ(preloaded.exitCode, 0) << preloaded.output << preloaded.errors;
    std::vector<std::string> expected;
    for (const std::string file : list.files)
      expected.push_back(file + " c:\\windows\\system32\\" + file);
    EXPECT_EQ(datafile::SplitLines(Lower(preloaded.output)), expected);
    // Without the preloads, the same loads take every planted library.
    std::vector<std::string> plain = {"plain"};
    plain.insert(plain.end(), list.files.begin(), list.files.end());
    const winetest::RunResult control =
        prefix.Start(folder + "QmLoadProbe.exe", plain, nativeFirst).Wait(60s);
    ASSERT_EQ(control.exitCode, 0) << control.output << control.errors;
    for (const std::string file : list.files) {
      EXPECT_TRUE(prefix.FileExists(folder + file + ".loaded")) << file;
      EXPECT_NE(Lower(control.output).find(file + " refused"), std::string::npos) << file;
    }
  }
}

}  // namespace
}  // namespace qm::e2e
