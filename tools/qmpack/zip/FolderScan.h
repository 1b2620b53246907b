#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zip/ZipWriter.h"

namespace qm::qmpack {

// The files under folder, sorted bytewise on their archive paths. Folders are not entries of
// their own (the setup flattens paths to their last part). The scan lists names only, from the
// folders' listings; each file is looked at (its size, whether it is read-only, its time) when
// FolderSources hands it to the archive, so that this part of the walk overlaps the packing.
// Times are the files' modification times as this machine's clock shows them, or fixedTime for
// every file when given (SOURCE_DATE_EPOCH, as UTC shows it). The scan raises, naming every
// such file with why, for names Windows-1252 cannot write, names the setup would refuse, files
// that the setup would put in one place, links to folders, links to files outside the folder (a
// link to one of its own files is packed as that file), and what is not a file or folder.
class FolderScan {
 public:
  struct File {
    std::string name;  // in the archive: Windows-1252, "/" between folders
    std::filesystem::path path;
  };

  FolderScan(const std::filesystem::path& folder, std::optional<std::int64_t> fixedTime);

  // Every file, in archive order.
  const std::vector<File>& Files() const { return files_; }
  std::optional<std::int64_t> FixedTime() const { return fixedTime_; }

 private:
  std::vector<File> files_;
  std::optional<std::int64_t> fixedTime_;
};

// A scan's files for the archive, in order, each looked at as it is handed out.
class FolderSources : public zip::ZipSources {
 public:
  explicit FolderSources(const FolderScan& scan) : scan_(scan) {}
  // Raises when the file cannot be looked at (it went away since the scan).
  std::optional<zip::ZipSource> Next() override;
  // The sizes of the files handed out so far.
  const std::vector<std::uint64_t>& Sizes() const { return sizes_; }

 private:
  const FolderScan& scan_;
  std::vector<std::uint64_t> sizes_;
};

// Every file of a FolderScan, each looked at.
std::vector<zip::ZipSource> ScanFolder(const std::filesystem::path& folder,
                                       std::optional<std::int64_t> fixedTime);

// A file's last write, in seconds since 1970 (UTC); raises std::filesystem's error.
std::int64_t ModificationTime(const std::filesystem::path& path);

// The SOURCE_DATE_EPOCH setting, when set; raises when it is not a number of seconds.
std::optional<std::int64_t> SourceDateEpoch();

}  // namespace qm::qmpack
