#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace qm::unzip {

// The file one entry is written to. A name that is free is written in place; over an existing
// file the entry goes to a temporary file beside it, which replaces the old one only when
// Commit is called, so a failing entry never costs the file that was there. Whatever Commit
// did not keep is deleted when the object goes.
class OutputFile {
 public:
  // folder ends in a separator; when it has gone, it is made again with its parents.
  OutputFile(platform::FileSystem& files, const std::string& folder, const std::string& name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Nothing when the file cannot be created.
  platform::Stream* Stream() { return stream_.get(); }
  // Closes the file and puts it in place; false when the old file could not be replaced (it is
  // in use or read-only), which leaves the old file as it was.
  bool Commit();
  const std::string& Path() const { return target_; }

 private:
  std::unique_ptr<platform::Stream> TryCreate(const std::string& path);
  void Open(const std::string& folder);

  platform::FileSystem& files_;
  std::string target_;
  std::string written_;  // the target, or the temporary file
  std::unique_ptr<platform::Stream> stream_;
  bool kept_ = false;
};

}  // namespace qm::unzip
