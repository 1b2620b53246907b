#include "tools/qmpack/package/PackageContents.h"

#include <algorithm>

#include "base/BitmapReader.h"
#include "base/Exception.h"
#include "base/PathText.h"
#include "base/Windows1252.h"
#include "package/Blank.h"
#include "package/FileNames.h"
#include "package/InstallFolder.h"
#include "package/PackageNames.h"
#include "package/ShortAppName.h"
#include "tools/qmpack/CommandErrors.h"
#include "tools/qmpack/FileBytes.h"
#include "tools/qmpack/PathText.h"
#include "tools/qmpack/package/UninstallerStub.h"
#include "tools/qmpack/zip/ZipCheck.h"
#include "zip/ArchiveReader.h"

namespace qm::qmpack {

namespace {

constexpr std::int64_t kMaxRecord = 0x7FFFFFFF - 4096;  // the container's 32-bit sizes

// Being noreturn, it lets callers use a pointer or optional right after the check that fails on an
// empty one.
[[noreturn]] void Fail(const std::string& origin, const std::string& cause) {
  throw ManifestError(origin, cause);
}

std::string Quoted(const ManifestValue& value) { return "\"" + PathText(value.Path()) + "\""; }

// The value's path for the platform's files. A name those files cannot hold is the manifest's
// fault, not the command line's.
std::string NativePath(const ManifestValue& value, Context& context) {
  try {
    return context.NativePath(value.Path());
  } catch (const UsageError& error) {
    Fail(value.origin, error.what());
  }
}

// The value's file, which must be there: its path for the platform's files.
std::string ValueFile(const ManifestValue& value, Context& context) {
  const std::string path = NativePath(value, context);
  if (context.files.DirectoryExists(path)) {
    Fail(value.origin, value.key + " " + Quoted(value) + " is a folder, not a file.");
  }
  if (!context.files.FileExists(path))
    Fail(value.origin, "the file " + Quoted(value) + " does not exist.");
  return path;
}

// The value's file opened for reading, at most a record's size.
std::unique_ptr<platform::Stream> OpenValueFile(const ManifestValue& value, Context& context,
                                                const std::string& path) {
  std::unique_ptr<platform::Stream> file;
  try {
    file = context.files.OpenFile(path, platform::FileOpen::Read);
  } catch (const Exception& error) {
    Fail(value.origin, error.what());
  }
  if (file->Size() > kMaxRecord) Fail(value.origin, Quoted(value) + " is too large.");
  return file;
}

std::vector<std::uint8_t> ReadValueFile(const ManifestValue& value, Context& context) {
  const std::string path = ValueFile(value, context);
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = ReadFileBytes(context.files, path, kMaxRecord);
  } catch (const Exception& error) {
    Fail(value.origin, error.what());
  }
  if (!bytes) Fail(value.origin, Quoted(value) + " is too large.");
  return std::move(*bytes);
}

// The setup shows the picture with the same reader, so what passes here is what it shows.
void CheckPicture(const ManifestValue& value, const std::vector<std::uint8_t>& bytes, int side) {
  const std::string shown = value.key + " " + Quoted(value);
  platform::BitmapInfo info;
  try {
    info = platform::ReadBitmapInfo(bytes);
  } catch (const EInvalidBitmap& error) {
    Fail(value.origin, shown + " is not a bitmap the setup can show: " + error.Reason() + ".");
  }
  // Both sides must match exactly; a picture of another size is refused, not scaled.
  if (info.width != side || info.height != side) {
    Fail(value.origin, shown + " is " + std::to_string(info.width) + " x " +
                           std::to_string(info.height) + " pixels; it must be " +
                           std::to_string(side) + " x " + std::to_string(side) + ".");
  }
}

std::string Text(const ManifestValue& value) {
  auto conversion = platform::ConvertUtf8ToWindows1252(value.text);
  if (!conversion.text) {
    Fail(value.origin, value.key + ": " + conversion.problem + ", so the setup cannot show it.");
  }
  return std::move(*conversion.text);
}

// Changes A to Z alone, whatever the locale; it is used for the yes or no of Uninstaller.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

struct Picture {
  const char* key;
  const char* record;
  int side;
};
constexpr Picture kPictures[] = {{"Icon", package::kIconRecord, 32},
                                 {"OELogo", package::kOELogoRecord, 48}};

// The Outlook Express setup installs, links, auto-starts and at Finish starts the program named
// after the product, and registers it as the entry's icon and in the firewall's list: without
// it every one of them points at a missing file.
void RequireProgram(const ManifestValue& appName, const std::string& appNameText,
                    const ManifestValue& given, const PackageContents& contents) {
  const std::string program = package::InstalledProgram("", package::MakeShortAppName(appNameText));
  for (const std::string& name : contents.installedNames) {
    if (platform::SameText(name, program)) return;
  }
  std::string programs;
  for (const std::string& name : contents.installedNames) {
    if (platform::SameText(platform::ExtensionOf(name), ".exe")) {
      programs += (programs.empty() ? "" : ", ") + platform::Windows1252ToUtf8(name);
    }
  }
  Fail(appName.origin,
       "the setup installs, links and starts the program \"" +
           platform::Windows1252ToUtf8(program) + "\" (AppName without its first \"Velko \", and " +
           "\".Exe\"), but " + Quoted(given) + " holds no such file" +
           (programs.empty() ? std::string() : " (its programs: " + programs + ")") +
           "; name the program so, or change AppName.");
}

// Record names equal the keys; in the order the setup reads them.
constexpr const char* kTextKeys[] = {"AppName", "Version", "Comments", "Support"};

}  // namespace

std::optional<int> DeflateLevel(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' + zip::kMinDeflateLevel ||
      text[0] > '0' + zip::kMaxDeflateLevel) {
    return std::nullopt;
  }
  return text[0] - '0';
}

// RunBuild takes the name and version for the uninstaller and the setup program from here.
std::string PackageContents::Text(const std::string& record) const {
  const auto found = std::find_if(texts.begin(), texts.end(),
                                  [&](const auto& text) { return text.first == record; });
  return found == texts.end() ? std::string() : found->second;
}

PackageContents ReadPackageContents(const Manifest& manifest, Context& context) {
  const std::string where = PathText(manifest.File());
  PackageContents contents;

  const ManifestValue* appName = manifest.Find("AppName");
  if (appName == nullptr) Fail(where, "AppName is required.");
  const std::string appNameText = Text(*appName);
  if (appNameText.empty()) Fail(appName->origin, "AppName is empty.");
  if (package::IsBlank(appNameText)) {
    Fail(appName->origin, "AppName is only blanks; the setup would register no uninstall entry.");
  }
  const ManifestValue* mailProg = manifest.Find("MailProg");
  if (mailProg == nullptr) Fail(where, "MailProg is required (OutlookExpress or Outlook).");
  std::string mailProgName;
  if (mailProg->text == "OutlookExpress") {
    mailProgName = package::kOutlookExpress;
  } else if (mailProg->text == "Outlook") {
    mailProgName = package::kOutlook;
  } else {
    Fail(mailProg->origin,
         "MailProg must be OutlookExpress or Outlook, not \"" + mailProg->text + "\".");
  }
  for (const char* key : kTextKeys) {
    if (const ManifestValue* v = manifest.Find(key)) contents.texts.emplace_back(key, Text(*v));
  }
  contents.texts.emplace_back(package::kMailProgRecord, mailProgName);

  const ManifestValue* folder = manifest.Find("Files");
  const ManifestValue* archive = manifest.Find("Archive");
  if ((folder == nullptr) == (archive == nullptr)) {
    Fail(where, "give exactly one of Files (a folder) and Archive (a ZIP file).");
  }
  if (const ManifestValue* v = manifest.Find("Uninstaller")) {
    const std::string answer = Lower(v->text);
    if (answer != "yes" && answer != "no") {
      Fail(v->origin, "Uninstaller must be yes or no, not \"" + v->text + "\".");
    }
    contents.uninstaller = answer == "yes";
  }
  if (const ManifestValue* v = manifest.Find("Level")) {
    const std::optional<int> level = DeflateLevel(v->text);
    if (!level) Fail(v->origin, "Level must be a number from 1 to 9, not \"" + v->text + "\".");
    contents.level = *level;
  }
  std::vector<std::string> paths;
  if (folder != nullptr) {
    const std::string native = NativePath(*folder, context);
    if (context.files.FileExists(native)) {
      Fail(folder->origin, "Files " + Quoted(*folder) + " is a file, not a folder.");
    }
    if (!context.files.DirectoryExists(native)) {
      Fail(folder->origin, "the folder " + Quoted(*folder) + " does not exist.");
    }
    // Read before the scan, so that a bad setting is blamed on itself, not on the folder.
    const std::optional<std::int64_t> fixedTime = SourceDateEpoch();
    try {
      contents.folder.emplace(folder->Path(), fixedTime);
    } catch (const Exception& e) {
      Fail(folder->origin, e.what());
    }
    for (const FolderScan::File& file : contents.folder->Files()) {
      paths.push_back(file.name);
      contents.files.push_back({file.name, 0});
    }
  } else {
    // Checked through the file, in pieces: a ready archive is never held whole.
    const std::string path = ValueFile(*archive, context);
    const std::unique_ptr<platform::Stream> file = OpenValueFile(*archive, context, path);
    const auto found = context.files.FindFirst(path);
    contents.archive =
        PackageContents::ReadyArchive{path, PathText(archive->Path()), file->Size(),
                                      found ? found->modified : platform::LocalTime{}};
    try {
      zip::ArchiveReader reader(*file, static_cast<std::uint64_t>(contents.archive->size));
      for (const ZipEntryInfo& entry : CheckZip(reader)) {
        paths.push_back(entry.name);
        if (!package::LastPart(entry.name).empty())
          contents.files.push_back({entry.name, entry.size});
      }
    } catch (const Exception& e) {
      Fail(archive->origin, Quoted(*archive) + ": " + e.what());
    }
  }
  const ManifestValue& given = folder != nullptr ? *folder : *archive;
  if (contents.files.empty()) {
    Fail(given.origin, Quoted(given) +
                           " holds no files: the setup would install nothing of the "
                           "product.");
  }
  contents.installedNames = InstalledNames(paths);
  if (mailProgName == package::kOutlookExpress)
    RequireProgram(*appName, appNameText, given, contents);
  if (contents.uninstaller) {
    for (const std::string& name : contents.installedNames) {
      if (platform::SameText(name, package::kUninstallerFile)) {
        Fail(given.origin, Quoted(given) + " holds " + package::kUninstallerFile +
                               ", which qmpack adds itself; set Uninstaller = no to ship your "
                               "own uninstaller instead.");
      }
    }
  }

  if (const ManifestValue* v = manifest.Find("License")) {
    // Copied into its record from the file; only its start is read here.
    contents.license = ValueFile(*v, context);
    char start[5] = {};
    const std::int32_t got =
        platform::ReadFully(*OpenValueFile(*v, context, *contents.license), start, 5);
    const std::string head(start, static_cast<std::size_t>(std::max(got, 0)));
    if (head != "{\\rtf") {
      contents.warnings.push_back(v->origin + ": " + Quoted(*v) +
                                  " is not Rich Text; the setup shows it as plain text.");
    }
  }
  for (const Picture& p : kPictures) {
    if (const ManifestValue* v = manifest.Find(p.key)) {
      std::vector<std::uint8_t> bytes = ReadValueFile(*v, context);
      CheckPicture(*v, bytes, p.side);
      contents.pictures.emplace_back(p.record, std::move(bytes));
    }
  }
  return contents;
}

}  // namespace qm::qmpack
