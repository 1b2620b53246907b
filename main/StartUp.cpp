#include <algorithm>

#include "datafile/TDataFile.h"
#include "main/MainForm.h"
#include "platform/Exception.h"
#include "platform/TRegistry.h"

namespace qm::wizard {
namespace {

using platform::MessageKind;

constexpr const char* kSection = "Setup";
constexpr std::uint32_t kMinimumMemoryKb = 128000;

// Delphi's Trim: blanks and control characters off both ends.
std::string Trim(const std::string& text) {
  const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), keep);
  const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void TMainForm::AddSlash(std::string& text) {
  if (!text.empty() && text.back() != '\\') text += '\\';
}

std::string TMainForm::MakeShortAppName(const std::string& fullAppName) {
  std::string shortName = fullAppName;
  const std::size_t at = shortName.find("Velko ");
  if (at != std::string::npos) shortName.erase(at, 6);
  return shortName;
}

std::string TMainForm::FormatGrouped(std::uint32_t value, const std::string& separator) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string TMainForm::GetProgramDir() {
  platform::TRegistry reg(machine_.registry);
  reg.SetRootKey(platform::RootKey::LocalMachine);
  std::string folder;
  if (reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false)) {
    folder = reg.ReadString("ProgramFilesDir");
    AddSlash(folder);
  }
  return folder;
}

std::string TMainForm::GetTempDir() {
  // The system's answer is taken whole, however long: a fixed buffer would cut a long path.
  std::string folder = machine_.files.TempPath();
  folder = folder.substr(0, folder.find('\0'));
  AddSlash(folder);
  return folder;
}

int TMainForm::GetMemoryStatus(std::uint8_t selector) {
  const platform::MemoryStatus status = machine_.system.GetMemoryStatus();
  switch (selector) {
    case 0:
      return static_cast<int>(status.memoryLoad);
    case 1:
      return static_cast<int>(status.totalPhys / 1024u);
    case 2:
      return static_cast<int>(status.availPhys / 1024u);
    case 3:
      return static_cast<int>(status.totalPageFile / 1024u);
    case 4:
      return static_cast<int>(status.availPageFile / 1024u);
    case 5:
      return static_cast<int>(status.totalVirtual / 1024u);
    case 6:
      return static_cast<int>(status.availVirtual / 1024u);
    default:
      return 0;
  }
}

bool TMainForm::V2000AndUp() {
  platform::TRegistry reg(machine_.registry);
  reg.SetRootKey(platform::RootKey::LocalMachine);
  if (!reg.OpenKey("Software\\Microsoft\\Office", false)) return false;
  std::vector<std::string> versions;
  reg.GetKeyNames(versions);
  reg.CloseKey();
  return std::any_of(versions.begin(), versions.end(), [](const std::string& name) {
    return name == "9.0" || name == "10.0" || name == "11.0";
  });
}

void TMainForm::ExtractMyRes() {
  const auto resource = machine_.system.OpenResource(kPackageResource);
  const auto file = machine_.files.OpenFile(SetupDir + "Setup.000", platform::FileOpen::Create);
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (;;) {
    const std::int32_t got = resource->Read(chunk.data(), static_cast<std::int32_t>(chunk.size()));
    if (got <= 0) break;
    if (file->Write(chunk.data(), got) != got) throw EStreamError("Stream write error");
  }
}

bool TMainForm::AlreadyInstall() {
  platform::TRegistry reg(machine_.registry);
  reg.SetRootKey(platform::RootKey::LocalMachine);
  return reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", false) &&
         reg.KeyExists(FullAppName);
}

void TMainForm::EndStart(const std::string& text, MessageKind kind) {
  App().MessageDlg(text, kind, platform::MessageButtons::Ok);
  App().Terminate();
}

void TMainForm::FormCreate() {
  for (int page = 0; page < PageControl1.PageCount(); ++page) {
    PageControl1.Page(page).SetTabVisible(false);
    WH.AddCaptionLine("Velko Solutions Ltd.");
  }
  PageControl1.SetActivePageIndex(0);
  PageIndex = 0;

  SetupDir = FolderOf(machine_.system.ProgramPath());

  const int totalKb = GetMemoryStatus(1);
  if (static_cast<std::uint32_t>(totalKb) < kMinimumMemoryKb) {
    EndStart("Quillmark requires a minimum of 128Mb RAM.\r\nWhile your computer is equiped with " +
                 FormatGrouped(static_cast<std::uint32_t>(totalKb),
                               machine_.system.ThousandSeparator()) +
                 " Kb" + " RAM." + "\r\n" + "Quillmark setup will exit now.",
             MessageKind::Warning);
    return;
  }

  ExtractMyRes();
  if (!machine_.files.FileExists(SetupDir + "Setup.000")) {
    EndStart(
        "The File \"Setup.000\" Is Missing !\r\nMake Sure The File Reside In The Setup "
        "Application Direcory.",
        MessageKind::Error);
    return;
  }

  TempDir = GetTempDir();
  if (TempDir.empty()) TempDir = "C:\\";

  ReadPackage();
  if (App().Terminated()) return;

  if (AlreadyInstall()) {
    EndStart(FullAppName + " is already installed on your computer !" + "\r\n" +
                 "You must first uninstall the application before installing a new one.",
             MessageKind::Error);
    return;
  }

  fPath.SetText(GetProgramDir() + "Velko\\" + ShortAppName);

  ShortcutFiles = std::make_unique<std::vector<std::string>>();
  DefaultClientDiffers = false;

  try {
    MailClients =
        std::make_unique<TMailClients>(machine_.registry, machine_.files, machine_.system);
  } catch (...) {
    // Whatever stops the list from being made, the detection cannot run without it.
    EndStart("Setup Could Not Find Any Mail Client On Your Computer !", MessageKind::Error);
  }
}

void TMainForm::ReadPackage() {
  datafile::TDataFile package(machine_.files, SetupDir + "Setup.000");
  {
    // The archive goes straight from the container into the file, never whole in memory.
    const auto archive = machine_.files.OpenFile(TempDir + "App.Zip", platform::FileOpen::Create);
    package.ReadStream(kSection, "Application", *archive);
  }

  FullAppName = package.ReadString(kSection, "AppName", "");
  ShortAppName = MakeShortAppName(FullAppName);
  AppVersion = package.ReadString(kSection, "Version", "");
  AppComments = package.ReadString(kSection, "Comments", "");
  SupportLink = package.ReadString(kSection, "Support", "");
  MailProg = package.ReadString(kSection, "MailProg", "");

  if (MailProg == kOutlook) {
    for (toolkit::CheckBox* box : {&lDesktop, &lStartMenu, &lQuickLaunch}) {
      box->SetChecked(false);
      box->SetEnabled(false);
    }
    if (!V2000AndUp()) {
      EndStart("This Version Of Quillmark Is For Microsoft\xAE Outlook 2000 And Up!",
               MessageKind::Error);
      return;
    }
  }

  Label4.SetCaption("Thank you for installing " + ShortAppName + ".");
  Label1.SetCaption("This will install " + ShortAppName + " for " + MailProg +
                    " on your computer.");

  // One buffer serves every stream record; it is emptied before each read, so a missing
  // record leaves it empty.
  platform::MemoryStream buffer;
  const auto readRecord = [&](const char* name) -> platform::Stream& {
    buffer.Clear();
    package.ReadStream(kSection, name, buffer);
    buffer.SetPosition(0);
    return buffer;
  };
  fLicense.LoadFromStream(readRecord("License"));

  Image1.LoadFromStream(readRecord("Icon"));
  fVer.SetWidth(Image1.Width());
  fVer.SetCaption("Ver. " + AppVersion);

  Logo.LoadFromStream(readRecord("OELogo"));

  fFor.SetCaption("Quillmark for\r\n" + Trim(MailProg));
}

}  // namespace qm::wizard
