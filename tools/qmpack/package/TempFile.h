#pragma once

#include <filesystem>

namespace qm::qmpack {

// A file name beside target, for writing the result before it replaces target; the file is
// removed on destruction unless Commit moved it into place.
class TempFile {
 public:
  explicit TempFile(const std::filesystem::path& target);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Renames the file over the target.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool committed_ = false;
};

}  // namespace qm::qmpack
