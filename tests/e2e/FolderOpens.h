#pragma once

#include <filesystem>

namespace qm::e2e {

// Counts how often a host folder is opened (inotify), by any process: a search that lists the
// folder opens it, so a scenario can tell whether a drive's folder was walked.
class FolderOpens {
 public:
  // Throws std::runtime_error when the folder cannot be watched.
  explicit FolderOpens(const std::filesystem::path& folder);
  ~FolderOpens();
  FolderOpens(const FolderOpens&) = delete;
  FolderOpens& operator=(const FolderOpens&) = delete;

  // The opens since the watch began.
  int Count();

 private:
  int fd_ = -1;
  int count_ = 0;
};

}  // namespace qm::e2e
