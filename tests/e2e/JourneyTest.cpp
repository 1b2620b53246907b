// The whole installation under Wine, once for each demo setup, each from a fresh prefix seeded as
// a real machine of that kind: the mail program running, every page with a screenshot, the
// installation, Finish, a second run that is refused, and the uninstallation with the restart
// that finishes it. The Outlook Express one runs once for each Windows the programs support, as
// Wine reports it to them: the version alone, Wine's own libraries stay (what those systems lack
// is tested on its own: the imports check, the rich edit and WININIT tests). What the package
// installs is read from the setup program itself, so the checks follow the package when it
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/Installation.h"
#include "tests/e2e/PrefixSnapshot.h"
#include "tests/e2e/Wizard.h"

namespace qm::e2e {
namespace {

using namespace std::chrono_literals;

const char kInstallDir[] = "C:\\Program Files\\Velko\\Quillmark\\";
const char kUninstallKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kSettingsKey[] = "HKCU\\Software\\Velko\\Quillmark";
const char kMachineRun[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUserRun[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kAppPaths[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char kClients[] = "HKLM\\SOFTWARE\\Clients\\Mail";
const char kFirewallList[] =
    "HKLM\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
    "StandardProfile\\AuthorizedApplications\\List";
const char kCommonStartMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
const char kClassId[] = "{6F3C2B1A-5D4E-4A7B-9C8D-0E1F2A3B4C5D}";

// The registry file keeps values sorted by name, not in the order they were written.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// What the setup program's package says of the product.
struct Product {
  std::filesystem::path setup;
  std::string fullAppName;
  std::string shortAppName;
  std::string version;
  std::string comments;
  std::string support;
  std::vector<PackagedFile> files;

  static Product Of(const std::filesystem::path& setup) {
    Product product;
    product.setup = setup;
    product.fullAppName = RecordText(setup, "AppName");
    product.shortAppName = product.fullAppName;
    const std::size_t velko = product.shortAppName.find("Velko ");
    if (velko != std::string::npos) product.shortAppName.erase(velko, 6);
    product.version = RecordText(setup, "Version");
    product.comments = RecordText(setup, "Comments");
    product.support = RecordText(setup, "Support");
    product.files = PackagedFiles(setup);
    return product;
  }

  std::string Executable() const { return kInstallDir + shortAppName + ".Exe"; }

  // The destination folder's files: the archive's, the licence and the uninstall data.
  std::vector<std::string> InstalledNames() const {
    std::vector<std::string> names = {"License.Rtf", "Uninstall.000"};
    for (const PackagedFile& file : files) names.push_back(file.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  }
};

class JourneyTest : public WizardTest {
 protected:
  void UseSetup(const std::string& fileName) {
    UseDemoSetup(fileName);
    product = Product::Of(std::filesystem::path(QM_NATIVE_BIN_DIR) / fileName);
    user = UserFolder(prefix);
  }

  // A machine of that kind has these already.
  void SeedCommonMachine() {
    prefix.MakeFolder(QuickLaunch());
    prefix.SetString(kFirewallList, "C:\\windows\\system32\\sessmgr.exe",
                     "C:\\windows\\system32\\sessmgr.exe:*:enabled:@xpsp2res.dll,-22019");
  }

  std::string QuickLaunch() const {
    return user + "\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
  }
  std::string Desktop() const { return user + "\\Desktop"; }
  std::string ProgramGroup() const {
    return user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Velko\\Quillmark";
  }

  // Walks the pages as a user does, ticking the shortcut boxes that are offered, and ends with
  // Finish. Every page gets its screenshot.
  DriverRun WalkThrough(bool tickShortcuts) {
    DriverScript script;
    script.Add({"wait-window"});
    WalkToFilesAndLocations(script, {Shot("0-welcome"), Shot("1-license"),
                                     Shot("1-license-accepted"), Shot("2-files-locations")});
    if (tickShortcuts) {
      for (const char* box : {"lStartMenu", "lDesktop", "lQuickLaunch"}) {
        script.Add({"press", box});
      }
      script.Add({"screenshot", Shot("2-files-locations-ticked")});
    }
    boxesRead.clear();
    for (const char* box : {"lStartMenu", "lDesktop", "lQuickLaunch"}) {
      boxesRead.push_back(script.Add({"read", box}));
    }
    pathRead = script.Add({"read", "fPath"});
    StartInstallation(script);
    script.Add({"screenshot", Shot("3-setup-progress")});
    script.Add({"wait", "ExitPB", "text", "Finish", "60000"});
    script.Add({"screenshot", Shot("4-thank-you")});
    thankYou.emplace(script, "page 4");
    script.Add({"press", "ExitPB"});
    script.Add({"wait-gone", "30000"});
    return driver.Run(script, 180s);
  }

  void ExpectFilesInstalled() {
    EXPECT_EQ(FolderEntries(prefix, kInstallDir), product.InstalledNames());
    for (const PackagedFile& file : product.files) {
      SCOPED_TRACE(file.name);
      const std::string bytes = prefix.ReadFile(kInstallDir + file.name);
      EXPECT_EQ(bytes.size(), file.size);
      EXPECT_EQ(Crc32(bytes), file.crc);
    }
    EXPECT_EQ(prefix.ReadFile(std::string(kInstallDir) + "License.Rtf").rfind("{\\rtf", 0), 0u);
  }

  // The uninstall entry holds exactly these values.
  void ExpectUninstallEntry(bool withIcon) {
    const std::string key = kUninstallKey + product.fullAppName;
    std::vector<std::string> expected = {"DisplayName",    "Uninstallstring", "Publisher",
                                         "DisplayVersion", "HelpLink",        "URLUpdateInfo",
                                         "Comments"};
    if (withIcon) expected.insert(expected.begin() + 2, "DisplayIcon");
    EXPECT_EQ(Sorted(prefix.ValueNames(key)), Sorted(expected));
    auto text = [&](const char* name) {
      const auto value = prefix.ReadValue(key, name);
      return value ? value->text : "(missing)";
    };
    EXPECT_EQ(text("DisplayName"), product.fullAppName);
    EXPECT_EQ(text("Uninstallstring"), std::string("\"") + kInstallDir + "Uninstall.Exe\"");
    if (withIcon) {
      EXPECT_EQ(text("DisplayIcon"), product.Executable());
    }
    EXPECT_EQ(text("Publisher"), "Velko Solutions Ltd.");
    EXPECT_EQ(text("DisplayVersion"), product.version);
    EXPECT_EQ(text("HelpLink"), product.support);
    EXPECT_EQ(text("URLUpdateInfo"), QM_URL_UPDATE_INFO);
    EXPECT_EQ(text("Comments"), product.comments);
  }

  // The program group: a link for each file a user may open, each to that file.
  void ExpectProgramGroup() {
    const std::map<std::string, std::string> links = ExpectedGroupLinks(product.InstalledNames());
    std::vector<std::string> names;
    for (const auto& [name, file] : links) names.push_back(name);
    EXPECT_EQ(FolderEntries(prefix, ProgramGroup()), names);
    for (const auto& [name, file] : links) {
      SCOPED_TRACE(name);
      const auto contents = ReadLinkFile(prefix, ProgramGroup() + "\\" + name);
      EXPECT_EQ(contents.target, kInstallDir + file);
      EXPECT_EQ(contents.workingFolder, kInstallDir);
      EXPECT_EQ(contents.description, "");
      EXPECT_EQ(contents.arguments, "");
      EXPECT_EQ(contents.iconFile, kInstallDir + file);
      EXPECT_EQ(contents.iconIndex, 0);
      EXPECT_EQ(contents.showCommand, 1u);
      EXPECT_EQ(contents.hotKey, 0);
    }
    EXPECT_EQ(RecordBytes(prefix.HostPath(std::string(kInstallDir) + "Uninstall.000"), "StartProg"),
              ProgramGroup() + "\r\n");
  }

  // A second run of the same setup meets the entry the first one made.
  void ExpectSecondRunRefused() {
    winetest::WineProcess again = StartSetup();
    DriverScript script;
    const auto box = script.Add({"wait-box", "30000"});
    script.Add({"screenshot", Shot("second-run"), "screen"});
    const auto windows = script.Add({"count-windows", "TMainForm"});
    script.Add({"answer-box", "ok"});
    const DriverRun run = driver.Run(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_GT(run.steps.size(), windows) << run.output;
    EXPECT_EQ(run.steps[box]["title"], "Error");
    EXPECT_EQ(run.steps[box]["text"],
              product.fullAppName +
                  " is already installed on your computer !\r\n"
                  "You must first uninstall the application before installing a new one.");
    EXPECT_EQ(run.steps[box]["buttons"], "OK");
    EXPECT_EQ(run.steps[windows]["count"], "0");
    EXPECT_FALSE(again.Wait(30s).timedOut);
  }

  // The prefix as it was before the setup first ran.
  void SnapshotBeforeSetup() { beforeSetup = SnapshotPrefix(prefix); }

  // Starts the uninstaller as the list of installed programs does, by the entry's command line,
  // answers its question with Yes and its report with OK, and waits until the copy that does the
  // work has ended; then Windows starts again, which deletes what the copy left for then.
  void UninstallAsTheSystemDoes() {
    const auto command = prefix.ReadValue(kUninstallKey + product.fullAppName, "Uninstallstring");
    ASSERT_TRUE(command.has_value());
    const std::string& line = command->text;
    ASSERT_TRUE(line.size() > 2 && line.front() == '"' && line.back() == '"') << line;
    winetest::WineProcess uninstaller = prefix.Start(line.substr(1, line.size() - 2));
    DriverScript script;
    const auto question = script.Add({"wait-box", "30000"});
    script.Add({"screenshot", Shot("6-uninstall-question"), "screen"});
    script.Add({"answer-box", "yes"});
    const auto report = script.Add({"wait-box", "60000"});
    script.Add({"screenshot", Shot("7-uninstall-done"), "screen"});
    script.Add({"answer-box", "ok"});
    script.Add({"wait-no-process", "Uninstall.Exe", "30000"});
    const DriverRun run = driver.Run(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_GT(run.steps.size(), report) << run.output;
    EXPECT_EQ(run.steps[question]["title"], "Confirm");
    EXPECT_EQ(run.steps[question]["text"],
              "Remove " + product.fullAppName + " and all of its components?");
    EXPECT_EQ(run.steps[question]["buttons"], "Yes,No");
    EXPECT_EQ(run.steps[report]["title"], "Information");
    EXPECT_EQ(run.steps[report]["text"], product.fullAppName + " was removed from your computer.");
    EXPECT_EQ(run.steps[report]["buttons"], "OK");
    EXPECT_FALSE(uninstaller.Wait(30s).timedOut);
    prefix.Run("C:\\windows\\system32\\wineboot.exe", {"-r"});
    // What the user sees once Windows has started again: nothing of ours.
    DriverScript restarted;
    restarted.Add({"screenshot", Shot("8-after-restart"), "screen"});
    const DriverRun shot = driver.Run(restarted);
    EXPECT_EQ(shot.exitCode, 0) << shot.output;
  }

  // After the uninstallation the prefix is as it was before the setup ran, but for `remnants`
  // (lines of the snapshots' difference, files without their sizes) and for what neither the
  // setup nor the uninstaller writes: the harness's own files, and what Wine writes of its own
  // (the fonts, the display devices, its debugger's settings).
  void ExpectOnly(const std::vector<std::string>& remnants) {
    struct Noise {
      const char* part;
      const char* reason;
    };
    // Matched in small letters.
    static const Noise kNoise[] = {
        {" c:\\qm", "the harness's own folder: the driver, its scripts and its screenshots"},
        {".exe.log", "the stand-in mail program's log of what it was sent"},
        {" hklm\\software\\microsoft\\windows nt\\currentversion\\fonts",
         "Wine enters the host's fonts the first time a program draws text"},
        {" hklm\\software\\microsoft\\windows\\currentversion\\fonts",
         "the same, where the Windows 95 family keeps them"},
        {" hkcu\\software\\wine\\fonts", "the same, for the user"},
        // Measured under load: Wine's device host at times crashes in its own device creation,
        // and Wine's debugger and its console host write their settings.
        {" hkcu\\software\\wine\\winedbg", "Wine's debugger, started for that crash"},
        {" hkcu\\console", "the console host of that debugger"},
    };
    std::vector<std::string> left;
    for (std::string line : SnapshotDifference(beforeSetup, SnapshotPrefix(prefix))) {
      std::string folded = line;
      for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (IsWineDisplayDevice(line) ||
          std::any_of(std::begin(kNoise), std::end(kNoise),
                      [&](const Noise& n) { return folded.find(n.part) != std::string::npos; })) {
        continue;
      }
      if (line.rfind("+ file ", 0) == 0 || line.rfind("- file ", 0) == 0) {
        line.erase(line.find_last_of(' '));
      }
      left.push_back(line);
    }
    EXPECT_EQ(left, remnants);
  }

  // The setup runs again from the start: the uninstallation took the entry that refuses it.
  void ExpectSetupStartsAgain() {
    winetest::WineProcess again = StartSetup();
    DriverScript script;
    script.Add({"wait-window"});
    const auto windows = script.Add({"count-windows", "TMainForm"});
    script.Add({"screenshot", Shot("9-setup-again")});
    script.Add({"close"});
    script.Add({"wait-gone"});
    const DriverRun run = driver.Run(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_GT(run.steps.size(), windows) << run.output;
    EXPECT_EQ(run.steps[windows]["count"], "1");
    EXPECT_FALSE(again.Wait(30s).timedOut);
  }

  Product product;
  std::vector<std::string> beforeSetup;
  std::string user;
  std::vector<std::size_t> boxesRead;
  std::size_t pathRead = 0;
  std::optional<PageReads> thankYou;
};

const PageView kThankYou = {4, false, false, false, true, true, "Finish"};

// The paths of the three shortcuts the uninstaller is told of, as ".Lnk", each with CR LF.
std::string ShortRecord(const std::vector<std::string>& folders, const std::string& name) {
  std::string text;
  for (const std::string& folder : folders) text += folder + "\\" + name + ".Lnk\r\n";
  return text;
}

// A Windows as Wine reports it, and what the programs do differently there.
struct Windows {
  const char* label;
  winetest::WindowsVersion version;
  bool firewall;         // XP and later: the firewall's list gets the program (IsXP)
  bool windows95Family;  // the copy's file goes through WININIT.INI, its folder stays
};

class OutlookExpressJourney : public JourneyTest, public ::testing::WithParamInterface<Windows> {
 protected:
  // On the 95 family the uninstaller's copy cannot have its folder deleted at the next start:
  // the one folder it made in the temporary folder, empty.
  std::vector<std::string> CopyFolderLeft() {
    if (!GetParam().windows95Family) return {};
    std::vector<std::string> left;
    for (const std::string& name : FolderEntries(prefix, TempDir())) {
      if (name.rfind("QuillmarkUninstall-", 0) != 0) continue;
      EXPECT_EQ(name.size(), std::string("QuillmarkUninstall-").size() + 8) << name;
      EXPECT_TRUE(FolderEntries(prefix, TempDir() + name).empty()) << name;
      left.push_back("+ folder " + TempDir() + name);
    }
    EXPECT_EQ(left.size(), 1u);
    return left;
  }
};

TEST_P(OutlookExpressJourney, FromAFreshMachineToTheStartedProductAndBack) {
  prefix.SetWindowsVersion(GetParam().version);
  UseSetup("QuillmarkSetup.exe");
  SeedCommonMachine();
  UseOutlookExpressAsDefaultClient(prefix);
  const std::string mailProgram = "C:\\Program Files\\Outlook Express\\msimn.exe";
  prefix.SetString(std::string(kAppPaths) + "msimn.exe", "", mailProgram);
  // Outlook Express set to start at log-on: the installation takes its place.
  prefix.SetString(kUserRun, "Outlook Express", "\"" + mailProgram + "\" /noshow");
  // Outlook Express is on the machine before the setup comes.
  prefix.CopyIn(winetest::Win32Program("QmMailStandIn.exe"), mailProgram);
  SnapshotBeforeSetup();
  winetest::WineProcess mail = StartStandIn(mailProgram, kOeClass, "close");
  winetest::WineProcess setup = StartSetup();
  const DriverRun run = WalkThrough(true);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_GT(run.steps.size(), pathRead) << run.output;
  for (const std::size_t box : boxesRead) {
    EXPECT_EQ(run.steps[box]["enabled"], "1") << run.steps[box].command;
    EXPECT_EQ(run.steps[box]["checked"], "1") << run.steps[box].command;
  }
  EXPECT_EQ(run.steps[pathRead]["text"], "C:\\Program Files\\Velko\\Quillmark");
  thankYou->Expect(run, kThankYou);

  // Finish started the installed program, which shows the settings the setup wrote.
  DriverScript started;
  started.Add({"wait-process", product.shortAppName + ".Exe", "30000"});
  const auto box = started.Add({"wait-box", "30000"});
  started.Add({"screenshot", Shot("5-quillmark-started"), "screen"});
  started.Add({"answer-box", "ok"});
  const DriverRun productRun = driver.Run(started);
  EXPECT_EQ(productRun.exitCode, 0) << productRun.output;
  ASSERT_GT(productRun.steps.size(), box) << productRun.output;
  EXPECT_EQ(productRun.steps[box]["title"], product.fullAppName);
  EXPECT_NE(productRun.steps[box]["text"].find(std::string("Application Path: ") + kInstallDir),
            std::string::npos)
      << productRun.steps[box]["text"];
  EXPECT_FALSE(setup.Wait(30s).timedOut);
  // The running mail program was closed by its close command, and not started again.
  EXPECT_FALSE(mail.Wait(10s).timedOut);
  const std::vector<std::string> log = StandInLog(mailProgram);
  EXPECT_EQ(std::count(log.begin(), log.end(), "close command: closing"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("window: ") + kOeClass), 1);

  ExpectFilesInstalled();
  ExpectUninstallEntry(true);
  EXPECT_EQ(Sorted(prefix.ValueNames(kSettingsKey)),
            Sorted({"Application Path", "FirstTime", "OEFile", "Launch OE"}));
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "Application Path")->text, kInstallDir);
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "FirstTime")->dword, 1u);
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "OEFile")->text,
            "C:\\Program Files\\Outlook Express\\MSIMN.EXE");
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "Launch OE")->dword, 1u);
  // Quoted, so the blank in the path cannot make it start another program. (Appended: GCC 12
  // takes a short literal's concatenation for an overlapping copy at -O2, bug 105329.)
  std::string quoted(1, '"');
  quoted += product.Executable();
  quoted += '"';
  EXPECT_EQ(prefix.ReadValue(kMachineRun, "Quillmark")->text, quoted);
  EXPECT_FALSE(prefix.ReadValue(kUserRun, "Outlook Express").has_value());
  if (GetParam().firewall) {
    EXPECT_EQ(prefix.ReadValue(kFirewallList, product.Executable())->text,
              product.Executable() + ":*:Enabled:Quillmark");
  } else {
    EXPECT_FALSE(prefix.ReadValue(kFirewallList, product.Executable()).has_value());
  }

  // The three shortcuts, written as ".lnk" and told to the uninstaller as ".Lnk".
  const std::vector<std::string> folders = {kCommonStartMenu, Desktop(), QuickLaunch()};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::vector<std::string> entries = FolderEntries(prefix, folder);
    EXPECT_NE(std::find(entries.begin(), entries.end(), product.fullAppName + ".lnk"),
              entries.end());
    const auto link = ReadLinkFile(prefix, folder + "\\" + product.fullAppName + ".lnk");
    EXPECT_EQ(link.target, product.Executable());
    EXPECT_EQ(link.workingFolder, kInstallDir);
    EXPECT_EQ(link.description, product.comments);
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(link.iconFile, product.Executable());
    EXPECT_EQ(link.iconIndex, 0);
    EXPECT_EQ(link.showCommand, 1u);
    EXPECT_EQ(link.hotKey, 0);
  }
  const std::filesystem::path uninstallData =
      prefix.HostPath(std::string(kInstallDir) + "Uninstall.000");
  EXPECT_EQ(RecordBytes(uninstallData, "Short"), ShortRecord(folders, product.fullAppName));
  ExpectProgramGroup();
  const std::vector<std::string> records = RecordNames(uninstallData);
  for (const char* record : {"AppName", "Short", "StartProg"}) {
    EXPECT_EQ(std::count(records.begin(), records.end(), record), 1) << record;
  }
  EXPECT_EQ(RecordText(uninstallData, "AppName"), product.fullAppName);

  ExpectSecondRunRefused();

  UninstallAsTheSystemDoes();
  std::vector<std::string> remnants = {
      // The setup took Outlook Express's start at log-on and kept only the program's path; the
      // uninstaller gives it back under Outlook Express's own name for it.
      "- value HKCU\\software\\microsoft\\windows\\currentversion\\run \"Outlook "
      "Express\"=\"\\\"C:\\\\Program Files\\\\Outlook Express\\\\msimn.exe\\\" /noshow\"",
      // The setup writes its package beside itself and leaves it there.
      "+ file C:\\Setup\\Setup.000",
  };
  if (GetParam().windows95Family) {
    // The restart carried out WININIT.INI and kept it under this name, as that family's does.
    remnants.push_back("+ file C:\\windows\\wininit.bak");
  }
  const std::vector<std::string> copyFolder = CopyFolderLeft();
  remnants.insert(remnants.end(), copyFolder.begin(), copyFolder.end());
  remnants.push_back(
      "+ value HKCU\\software\\microsoft\\windows\\currentversion\\run "
      "\"MSIMN\"=\"\\\"C:\\\\Program Files\\\\Outlook Express\\\\MSIMN.EXE\\\"\"");
  ExpectOnly(remnants);
  ExpectSetupStartsAgain();
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OutlookExpressJourney,
    ::testing::Values(Windows{"Windows95", winetest::WindowsVersion::Win95, false, true},
                      Windows{"Windows98", winetest::WindowsVersion::Win98, false, true},
                      Windows{"WindowsMe", winetest::WindowsVersion::WinMe, false, true},
                      Windows{"WindowsNT40", winetest::WindowsVersion::NT40, false, false},
                      Windows{"Windows2000", winetest::WindowsVersion::Win2000, false, false},
                      Windows{"WindowsXP", winetest::WindowsVersion::WinXP, true, false}),
    [](const ::testing::TestParamInfo<Windows>& info) { return std::string(info.param.label); });

TEST_F(JourneyTest, OutlookFromAFreshMachineToTheRestartedMailProgram) {
  UseSetup("QuillmarkSetup-Outlook.exe");
  SeedCommonMachine();
  // Outlook 2003 of Office 2003, the default mail client, registered in App Paths.
  const std::string office = "C:\\Program Files\\Microsoft Office\\OFFICE11\\";
  const std::string mailProgram = office + "OUTLOOK.EXE";
  prefix.SetString("HKLM\\Software\\Microsoft\\Office\\11.0\\Common\\InstallRoot", "Path", office);
  prefix.SetString("HKLM\\Software\\Microsoft\\Office\\11.0\\Common", "Path", office);
  prefix.SetString(std::string(kClients) + "\\Microsoft Outlook", "", "Microsoft Outlook");
  prefix.SetString(std::string(kClients) + "\\Microsoft Outlook", "DLLPath",
                   office + "msmapi32.dll");
  prefix.SetString(kClients, "", "Microsoft Outlook");
  prefix.SetString(std::string(kAppPaths) + "Outlook.exe", "", mailProgram);
  prefix.CopyIn(winetest::Win32Program("QmMailStandIn.exe"), mailProgram);
  SnapshotBeforeSetup();
  winetest::WineProcess mail = StartStandIn(mailProgram, kOutlookClass, "close");
  winetest::WineProcess setup = StartSetup();
  const DriverRun run = WalkThrough(false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_GT(run.steps.size(), pathRead) << run.output;
  // Outlook gets no Start Menu, Desktop or Quick Launch shortcut: the boxes are not offered.
  for (const std::size_t box : boxesRead) {
    EXPECT_EQ(run.steps[box]["enabled"], "0") << run.steps[box].command;
    EXPECT_EQ(run.steps[box]["checked"], "0") << run.steps[box].command;
  }
  thankYou->Expect(run, kThankYou);

  // Finish started the mail program that the setup had closed, from its App Paths entry.
  DriverScript restarted;
  restarted.Add({"wait-class", kOutlookClass, "30000"});
  restarted.Add({"screenshot", Shot("5-outlook-restarted"), "screen"});
  const DriverRun restartRun = driver.Run(restarted);
  EXPECT_EQ(restartRun.exitCode, 0) << restartRun.output;
  EXPECT_FALSE(setup.Wait(30s).timedOut);
  EXPECT_FALSE(mail.Wait(10s).timedOut);
  const std::vector<std::string> log = StandInLog(mailProgram);
  EXPECT_EQ(std::count(log.begin(), log.end(), "close command: closing"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("window: ") + kOutlookClass), 2)
      << "started once by the test and once by Finish";

  ExpectFilesInstalled();
  ExpectUninstallEntry(false);
  // The component registered itself through regsvr32 from the destination folder.
  EXPECT_EQ(
      prefix.ReadValue(std::string("HKCR\\CLSID\\") + kClassId + "\\InprocServer32", "")->text,
      std::string(kInstallDir) + "Quillmark.Dll");
  EXPECT_EQ(Sorted(prefix.ValueNames(kSettingsKey)),
            Sorted({"Application Path", "FirstTime", "OEFile"}));
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "Application Path")->text, kInstallDir);
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "FirstTime")->dword, 1u);
  EXPECT_EQ(prefix.ReadValue(kSettingsKey, "OEFile")->text, mailProgram);
  EXPECT_FALSE(prefix.ReadValue(kMachineRun, "Quillmark").has_value());
  EXPECT_FALSE(prefix.ReadValue(kFirewallList, product.Executable()).has_value());

  for (const std::string& folder : {std::string(kCommonStartMenu), Desktop(), QuickLaunch()}) {
    const std::vector<std::string> entries = FolderEntries(prefix, folder);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), product.fullAppName + ".lnk"), 0)
        << folder;
  }
  const std::filesystem::path uninstallData =
      prefix.HostPath(std::string(kInstallDir) + "Uninstall.000");
  const std::vector<std::string> records = RecordNames(uninstallData);
  EXPECT_EQ(std::count(records.begin(), records.end(), "Short"), 0);
  EXPECT_EQ(std::count(records.begin(), records.end(), "StartProg"), 1);
  ExpectProgramGroup();

  ExpectSecondRunRefused();

  UninstallAsTheSystemDoes();
  // Nothing but the package the setup writes beside itself: the component's registration went
  // with regsvr32 /u.
  ExpectOnly({"+ file C:\\Setup\\Setup.000"});
  ExpectSetupStartsAgain();
}

}  // namespace
}  // namespace qm::e2e
