#pragma once

#include "platform/FileSystem.h"

namespace qm::platform::host {

// POSIX files and folders for the native tools and benchmarks. Paths are POSIX paths; the one
// drive is "/". Sharing is played with advisory locks: a file created exclusively holds an
// exclusive lock, every other open a shared one, so two openers that Windows would keep apart
// fail here the same way (as long as both go through this class).
class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<Stream> OpenFile(const std::string& path, FileOpen mode) override;
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool CreateDirectories(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  // As MoveFile: refuses a target that exists.
  bool RenameFile(const std::string& from, const std::string& to) override;
  std::vector<FindData> ListFolder(const std::string& folder) override;
  // Types from the directory entries (d_type); a stat only where the file system gives none.
  // Symbolic links are files here, never folders: a link to a parent would make a walk endless.
  std::vector<FindData> ListFolderTypes(const std::string& folder) override;
  std::optional<FindData> FindFirst(const std::string& pattern) override;
  std::vector<FindData> FindAll(const std::string& pattern) override;
  std::string CurrentFolder() override;
  bool SetCurrentFolder(const std::string& folder) override;
  DriveType GetDriveType(const std::string& root) override;
  std::vector<std::string> LogicalDrives() override;
  // $TMPDIR or /tmp, ending in a slash.
  std::string TempPath() override;
};

}  // namespace qm::platform::host
