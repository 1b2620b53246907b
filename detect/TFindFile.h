#pragma once

#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace qm::detect {

// The file finder of the detection, run without threads: Start walks the whole Location tree
// depth first and returns when the walk has ended or was stopped. In each folder it first
// reports the files of the name sought (case ignored), then descends into the subfolders,
// hidden and system ones included; entries whose name begins with "." are passed over.
class TFindFile {
 public:
  // The folder without its trailing separator (a drive root keeps it) and the file found.
  using FoundEvent = std::function<void(TFindFile& sender, const std::string& folder,
                                        const platform::FindData& file)>;

  // Paths are joined with the file system's separator: a backslash on Windows and on the
  // simulated machine, a slash over the host's files.
  explicit TFindFile(platform::FileSystem& files, char separator = '\\')
      : files_(files), separator_(separator) {}

  std::string Filename;
  // An empty Location is searched nowhere, not in the current folder.
  std::string Location;
  FoundEvent OnFound;

  // Clears the stop request, then walks.
  void Start();
  // Asks the walk to unwind: tested after every reported file and before every further entry.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  void Walk(const std::string& folder);
  std::string Join(const std::string& folder, const std::string& name) const;

  platform::FileSystem& files_;
  char separator_;
  bool stopped_ = false;
};

}  // namespace qm::detect
