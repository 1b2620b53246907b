#include "tools/qmpack/package/PackageWriter.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "datafile/PackageNames.h"
#include "datafile/TDataFile.h"
#include "platform/Exception.h"
#include "platform/Windows1252.h"
#include "tools/qmpack/package/TempFile.h"
#include "tools/qmpack/zip/FolderScan.h"
#include "tools/qmpack/zip/PathText.h"
#include "tools/qmpack/zip/ZipCheck.h"
#include "tools/qmpack/zip/ZipWriter.h"

namespace qm::qmpack {

namespace {

namespace fs = std::filesystem;
using datafile::kSetupSection;

constexpr std::uintmax_t kMaxRecord = 0x7FFFFFFF - 4096;  // the container's 32-bit sizes

[[noreturn]] void Fail(const std::string& origin, const std::string& cause) {
  throw Exception(origin + ": " + cause);
}

std::vector<std::uint8_t> ReadFileBytes(const ManifestValue& value) {
  const fs::path path = value.Path();
  std::error_code error;
  if (!fs::is_regular_file(path, error))
    Fail(value.origin, "the file \"" + PathText(path) + "\" does not exist.");
  if (fs::file_size(path, error) > kMaxRecord)
    Fail(value.origin, "\"" + PathText(path) + "\" is too large.");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) Fail(value.origin, "cannot read \"" + PathText(path) + "\".");
  return bytes;
}

std::int32_t Int32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void CheckBitmap(const ManifestValue& value, const std::vector<std::uint8_t>& b, int side) {
  const std::string shown = "\"" + PathText(value.Path()) + "\"";
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
    Fail(value.origin, shown + " is not a Windows bitmap (BMP).");
  const std::int32_t header = Int32(b, 14);
  std::int64_t width = 0, height = 0;
  if (header == 12) {
    width = b[18] | b[19] << 8;
    height = b[20] | b[21] << 8;
  } else if (header >= 40 && b.size() >= 26) {
    width = Int32(b, 18);
    height = Int32(b, 22);
  } else {
    Fail(value.origin, shown + " is not a Windows bitmap (BMP).");
  }
  if (height < 0) height = -height;  // top-down rows
  if (width != side || height != side) {
    Fail(value.origin, shown + " is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels; it must be " + std::to_string(side) + " x " +
                           std::to_string(side) + ".");
  }
}

std::string Text(const ManifestValue& value) {
  const auto text = platform::Utf8ToWindows1252(value.text);
  if (!text) Fail(value.origin, "the text holds a character that Windows-1252 cannot write.");
  return *text;
}

struct Picture {
  const char* key;
  const char* record;
  int side;
};
constexpr Picture kPictures[] = {{"Icon", datafile::kIconRecord, 32},
                                 {"OELogo", datafile::kOELogoRecord, 48}};

// Record names equal the keys; in the order the setup reads them.
constexpr const char* kTextKeys[] = {"AppName", "Version", "Comments", "Support"};

}  // namespace

std::vector<std::string> WritePackage(const Manifest& manifest, const fs::path& output,
                                      platform::FileSystem& files) {
  const std::string where = PathText(manifest.File());
  std::vector<std::string> warnings;

  // Everything is checked and read before the first byte is written.
  const ManifestValue* appName = manifest.Find("AppName");
  if (appName == nullptr) Fail(where, "AppName is required.");
  if (Text(*appName).empty()) Fail(appName->origin, "AppName is empty.");
  const ManifestValue* mailProg = manifest.Find("MailProg");
  if (mailProg == nullptr) Fail(where, "MailProg is required (OutlookExpress or Outlook).");
  std::string mailProgName;
  if (mailProg->text == "OutlookExpress") {
    mailProgName = datafile::kOutlookExpress;
  } else if (mailProg->text == "Outlook") {
    mailProgName = datafile::kOutlook;
  } else {
    Fail(mailProg->origin,
         "MailProg must be OutlookExpress or Outlook, not \"" + mailProg->text + "\".");
  }
  std::vector<std::pair<const char*, std::string>> texts;
  for (const char* key : kTextKeys) {
    if (const ManifestValue* v = manifest.Find(key)) texts.emplace_back(key, Text(*v));
  }

  const ManifestValue* folder = manifest.Find("Files");
  const ManifestValue* archive = manifest.Find("Archive");
  if ((folder == nullptr) == (archive == nullptr)) {
    Fail(where, "give exactly one of Files (a folder) and Archive (a ZIP file).");
  }
  std::vector<ZipSource> sources;
  std::vector<std::uint8_t> archiveBytes;  // stored as checked, not read a second time
  if (folder != nullptr) {
    std::error_code error;
    if (!fs::is_directory(folder->Path(), error)) {
      Fail(folder->origin, "the folder \"" + PathText(folder->Path()) + "\" does not exist.");
    }
    try {
      sources = ScanFolder(folder->Path(), SourceDateEpoch());
    } catch (const Exception& e) {
      Fail(folder->origin, e.what());
    }
  } else {
    try {
      archiveBytes = ReadFileBytes(*archive);
      CheckZip(archiveBytes);
    } catch (const Exception& e) {
      const std::string message = e.what();
      if (message.rfind(archive->origin, 0) == 0) throw;
      Fail(archive->origin, "\"" + PathText(archive->Path()) + "\": " + message);
    }
  }

  std::optional<std::vector<std::uint8_t>> license;
  if (const ManifestValue* v = manifest.Find("License")) {
    license = ReadFileBytes(*v);
    const std::string head(license->begin(),
                           license->begin() + std::min<std::size_t>(5, license->size()));
    if (head != "{\\rtf") {
      warnings.push_back(v->origin + ": warning: \"" + PathText(v->Path()) +
                         "\" is not Rich Text; the setup shows it as plain text.");
    }
  }
  std::vector<std::pair<const char*, std::vector<std::uint8_t>>> pictures;
  for (const Picture& p : kPictures) {
    if (const ManifestValue* v = manifest.Find(p.key)) {
      std::vector<std::uint8_t> bytes = ReadFileBytes(*v);
      CheckBitmap(*v, bytes, p.side);
      pictures.emplace_back(p.record, std::move(bytes));
    }
  }

  // The records in the order the setup reads them.
  TempFile package(output);
  {
    datafile::TDataFile container(files, package.Path().string());
    if (folder != nullptr) {
      TempFile zip(output.string() + ".zip");
      {
        auto stream = files.OpenFile(zip.Path().string(), platform::FileOpen::CreateExclusive);
        WriteZip(sources, *stream);
      }
      auto stream = files.OpenFile(zip.Path().string(), platform::FileOpen::Read);
      container.WriteStream(kSetupSection, datafile::kApplicationRecord, *stream);
    } else {
      platform::MemoryStream stream(std::move(archiveBytes));
      container.WriteStream(kSetupSection, datafile::kApplicationRecord, stream);
    }
    for (const auto& [key, text] : texts) container.WriteString(kSetupSection, key, text);
    container.WriteString(kSetupSection, datafile::kMailProgRecord, mailProgName);
    if (license) {
      platform::MemoryStream stream(*license);
      container.WriteStream(kSetupSection, datafile::kLicenseRecord, stream);
    }
    for (auto& [record, bytes] : pictures) {
      platform::MemoryStream stream(std::move(bytes));
      container.WriteStream(kSetupSection, record, stream);
    }
  }
  package.Commit();
  return warnings;
}

}  // namespace qm::qmpack
