#include "tools/qmpack/package/PackageWriter.h"

#include "base/Exception.h"
#include "datafile/RecordStream.h"
#include "datafile/TDataFile.h"
#include "package/PackageNames.h"
#include "zip/ArchiveReader.h"

namespace qm::qmpack {

namespace {

using package::kSetupSection;

void WriteBytes(datafile::TDataFile& container, const std::string& record,
                const std::vector<std::uint8_t>& bytes) {
  container.WriteData(kSetupSection, record, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// A folder's files, or none, then the package's uninstaller when it has one, which deflates beside
// the files from the start.
class PackageSources : public zip::ZipSources {
 public:
  PackageSources(zip::ZipSources* files, const std::optional<zip::ZipSource>& last)
      : files_(files), last_(last) {}
  std::optional<zip::ZipSource> Next() override {
    return files_ != nullptr ? files_->Next() : std::nullopt;
  }
  std::vector<zip::ZipSource> Last() override {
    if (!last_) return {};
    return {*last_};
  }

 private:
  zip::ZipSources* files_;
  std::optional<zip::ZipSource> last_;
};

std::optional<zip::ZipSource> UninstallerSource(const PackageContents& contents) {
  if (!contents.uninstallerProgram) return std::nullopt;
  zip::ZipSource source;
  source.name = package::kUninstallerFile;
  source.bytes = &*contents.uninstallerProgram;
  source.size = contents.uninstallerProgram->size();
  source.time = contents.uninstallerTime;
  return source;
}

// The ready archive as it was checked, opened again; raises when it changed since.
std::unique_ptr<platform::Stream> OpenReadyArchive(const PackageContents::ReadyArchive& archive,
                                                   platform::FileSystem& files) {
  std::unique_ptr<platform::Stream> file = files.OpenFile(archive.path, platform::FileOpen::Read);
  const auto now = files.FindFirst(archive.path);
  if (file->Size() != archive.size || !now || now->modified != archive.modified) {
    throw Exception("The file \"" + archive.shown + "\" changed while it was packed.");
  }
  return file;
}

}  // namespace

PackageWritten WritePackage(const PackageContents& contents, platform::Stream& target,
                            platform::FileSystem& files, const std::string& name,
                            const zip::ZipOptions& zip) {
  datafile::TDataFile container(target, name);
  PackageWritten written;
  std::size_t records = 0;
  const std::optional<zip::ZipSource> uninstaller = UninstallerSource(contents);
  if (contents.folder) {
    FolderSources folderFiles(*contents.folder);
    PackageSources sources(&folderFiles, uninstaller);
    datafile::RecordStream record(container, kSetupSection, package::kApplicationRecord);
    zip::WriteZip(sources, record, zip);
    written.archiveBytes = static_cast<std::uint64_t>(record.Finish());
    const std::vector<FolderScan::File>& scanned = contents.folder->Files();
    for (std::size_t i = 0; i < scanned.size(); ++i) {
      written.files.push_back({scanned[i].name, folderFiles.Sizes()[i]});
    }
  } else if (contents.archive) {
    const std::unique_ptr<platform::Stream> file = OpenReadyArchive(*contents.archive, files);
    if (uninstaller) {
      zip::ArchiveReader archive(*file, static_cast<std::uint64_t>(contents.archive->size));
      PackageSources sources(nullptr, uninstaller);
      datafile::RecordStream record(container, kSetupSection, package::kApplicationRecord);
      zip::AppendToZip(archive, name, sources, record, zip);
      written.archiveBytes = static_cast<std::uint64_t>(record.Finish());
    } else {
      written.archiveBytes = static_cast<std::uint64_t>(
          std::max(container.WriteStream(kSetupSection, package::kApplicationRecord, *file), 0));
    }
    OpenReadyArchive(*contents.archive, files);
    written.files = contents.files;
  }
  if (uninstaller) written.files.push_back({uninstaller->name, uninstaller->size});
  ++records;
  for (const auto& [record, text] : contents.texts) {
    container.WriteString(kSetupSection, record, text);
    ++records;
  }
  if (contents.license) {
    const auto file = files.OpenFile(*contents.license, platform::FileOpen::Read);
    container.WriteStream(kSetupSection, package::kLicenseRecord, *file);
    ++records;
  }
  for (const auto& [record, bytes] : contents.pictures) {
    WriteBytes(container, record, bytes);
    ++records;
  }
  // A record the disk does not take whole is cut back out of the container, so a full disk
  // shows as a record missing; such a package must fail the build, not ship without it.
  if (container.Entries().size() != records) {
    throw Exception("\"" + name + "\": the disk did not take the whole package.");
  }
  return written;
}

}  // namespace qm::qmpack
