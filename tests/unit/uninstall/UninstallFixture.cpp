#include "tests/unit/uninstall/UninstallFixture.h"

#include <optional>
#include <string_view>

#include "common/SetupState.h"
#include "datafile/LineList.h"
#include "datafile/PackageNames.h"
#include "datafile/TDataFile.h"
#include "install/RegisterApp.h"
#include "install/RegistryNames.h"
#include "platform/Stream.h"
#include "tests/support/Bytes.h"
#include "uninstall/CommandLine.h"
#include "uninstall/RunUninstaller.h"

namespace qm::uninstall::test {

using platform::RootKey;

UninstallTest::UninstallTest() {
  const std::string text = "MZ the uninstaller";
  uninstallerBytes.assign(text.begin(), text.end());
  sim.system.SetProgramPath(InDir(datafile::kUninstallerFile));
  sim.system.SetTickStep(0);
  sim.files.CreateDirectories(
      "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Internet "
      "Explorer\\Quick Launch");
  sim.files.SeedFile(kOutlookExpressExe, std::string_view("MZ msimn"));
  sim.SetKey(RootKey::LocalMachine, install::kFirewallListKey);
  sim.SetKey(RootKey::LocalMachine, install::kRunKey);
  sim.SetKey(RootKey::CurrentUser, install::kRunKey);
  sim.SetKey(RootKey::LocalMachine, std::string(install::kUninstallKey).substr(1));
  sim.SetKey(RootKey::ClassesRoot, "CLSID");
  // The system's regsvr32 as the component answers it: /u takes its class away again.
  sim.programs.OnStart = [this](const platform::sim::SimPrograms::StartCall& call)
      -> std::optional<platform::sim::SimPrograms::Run> {
    if (!sim.files.FileExists(call.program)) return std::nullopt;
    if (call.parameters != "/u /s \"" + InDir(datafile::kComponentFile) + "\"") {
      return platform::sim::SimPrograms::Run{};
    }
    return platform::sim::SimPrograms::Run{
        2, [this] { sim.registry.DeleteTree(RootKey::ClassesRoot, kComponentClass); }};
  };
}

std::vector<std::string> UninstallTest::PackageFiles(Target target) const {
  std::vector<std::string> names = {"Quillmark.Exe", "ReadMe.txt"};
  if (target == Target::Outlook) names.push_back("Quillmark.Dll");
  return names;
}

void UninstallTest::SetFileList(const std::vector<std::string>& names) {
  const std::string text = datafile::JoinLines(names);
  sim.system.SetResource(datafile::kFileListResourceName,
                         std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string UninstallTest::DesktopLink() const {
  return "C:\\users\\root\\Desktop\\Velko Quillmark.Lnk";
}

void UninstallTest::Install(Target target) {
  SetFileList(PackageFiles(target));
  for (const std::string& name : PackageFiles(target)) {
    if (name == datafile::kComponentFile) {
      sim.files.SeedFile(InDir(name),
                         qm::test::MakeDll({"DllRegisterServer", "DllUnregisterServer"}));
      sim.SetString(RootKey::ClassesRoot, std::string(kComponentClass) + "\\InprocServer32", "",
                    InDir(name));
    } else {
      sim.files.SeedFile(InDir(name), std::string_view("MZ " + name));
    }
  }
  sim.files.SeedFile(InDir(datafile::kLicenseFile), std::string_view("{\\rtf1 Licence}"));
  sim.files.SeedFile(InDir(datafile::kUninstallerFile), uninstallerBytes);

  const bool express = target == Target::OutlookExpress;
  std::vector<std::string> links;
  if (express) {
    links = {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Velko Quillmark.Lnk", DesktopLink(),
             "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick "
             "Launch\\Velko Quillmark.Lnk"};
    for (const std::string& link : links) sim.files.SeedFile(link, std::string_view("L"));
  }
  for (const char* link : {"Quillmark.lnk", "ReadMe.lnk", "License.lnk", "Uninstall.lnk"}) {
    sim.files.SeedFile(std::string(kGroup) + "\\" + link, std::string_view("L"));
  }
  {
    datafile::TDataFile data(sim.files, InDir(datafile::kUninstallDataFile));
    data.WriteString(datafile::kSetupSection, datafile::kUninstallAppNameRecord, "Velko Quillmark");
    if (!links.empty()) {
      platform::MemoryStream shortcuts;
      const std::string text = datafile::JoinLines(links);
      shortcuts.Write(text.data(), static_cast<std::int32_t>(text.size()));
      data.WriteStream(datafile::kSetupSection, datafile::kShortRecord, shortcuts);
    }
    platform::MemoryStream group;
    const std::string text = datafile::JoinLines({kGroup});
    group.Write(text.data(), static_cast<std::int32_t>(text.size()));
    data.WriteStream(datafile::kSetupSection, datafile::kStartProgRecord, group);
  }

  const std::string program = InDir("Quillmark.Exe");
  const std::string settings = install::kSettingsKey;
  sim.SetString(RootKey::CurrentUser, settings, "Application Path", kInstallDir);
  sim.registry.SeedDword(RootKey::CurrentUser, settings, "FirstTime", 1);
  if (express) {
    sim.SetString(RootKey::CurrentUser, settings, "OEFile", kOutlookExpressExe);
    sim.registry.SeedDword(RootKey::CurrentUser, settings, "Launch OE", 1);
    sim.SetString(RootKey::LocalMachine, install::kRunKey, install::kAutoStartValue,
                  "\"" + program + "\"");
    sim.SetString(RootKey::LocalMachine, install::kFirewallListKey, program,
                  program + ":*:Enabled:Quillmark");
  }

  SetupState state;
  state.FullAppName = "Velko Quillmark";
  state.ShortAppName = "Quillmark";
  state.AppVersion = "1.0.0";
  state.InstallDir = kInstallDir;
  state.MailProg = express ? datafile::kOutlookExpress : datafile::kOutlook;
  install::RegisterApp(sim.Get(), state);
}

int UninstallTest::RunInFolder() {
  sim.system.SetProgramPath(InDir(datafile::kUninstallerFile));
  return RunUninstaller(sim.Get(), selfRemoval, pump, {});
}

int UninstallTest::RunCopy() {
  const auto& start = selfRemoval.Starts().back();
  sim.system.SetProgramPath(start.program);
  sim.files.SetCurrentFolder(start.currentFolder);
  // The copy reads the command line the system gave it.
  const std::string commandLine =
      "\"" + start.program + "\" " + start.handleArgument + " " + start.arguments;
  return RunUninstaller(sim.Get(), selfRemoval, pump, CommandLineArguments(commandLine));
}

int UninstallTest::Uninstall() {
  sim.shell.QueueMessageBoxAnswer(platform::kIdYes);
  const std::size_t started = selfRemoval.Starts().size();
  if (RunInFolder() != 0 || selfRemoval.Starts().size() != started + 1) {
    ADD_FAILURE() << "no copy was started";
    return -1;
  }
  return RunCopy();
}

std::vector<std::string> UninstallTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : sim.shell.MessageBoxes()) texts.push_back(box.text);
  return texts;
}

}  // namespace qm::uninstall::test
