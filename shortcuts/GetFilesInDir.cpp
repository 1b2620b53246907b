#include "shortcuts/GetFilesInDir.h"

#include <cstdint>

#include "shortcuts/Tokens.h"

namespace qm::shortcuts {
namespace {

constexpr std::uint32_t kAttrVolumeId = 0x08;

// A search for archive files (attribute 32) passes every entry that carries none of the other
// kinds it names: plain and read-only files pass, folders, hidden and system files and volume
// labels do not.
bool PassesArchiveFilter(const platform::FindData& entry) {
  constexpr std::uint32_t kExcluded =
      platform::kAttrHidden | platform::kAttrSystem | kAttrVolumeId | platform::kAttrDirectory;
  return (entry.attributes & kExcluded) == 0;
}

// Gives the process its current folder back when the search ends, also after an error, so no
// later relative path lands in the listed folder.
class CurrentFolderScope {
 public:
  CurrentFolderScope(platform::FileSystem& files, std::string saved)
      : files_(files), saved_(std::move(saved)) {}
  ~CurrentFolderScope() {
    if (!saved_.empty()) files_.SetCurrentFolder(saved_);
  }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  platform::FileSystem& files_;
  std::string saved_;
};

}  // namespace

void GetFilesInDir(platform::FileSystem& files, MessagePump& pump, const std::string& folder,
                   const std::string& patterns, bool fullPath, std::vector<std::string>& list) {
  const std::string separated = patterns + ";";
  const std::size_t count = Occurs(";", separated);
  // A listing that fails only leaves the list shorter: the caller goes on with what it holds.
  try {
    list.clear();
    std::string saved = files.CurrentFolder();
    if (!files.SetCurrentFolder(folder)) return;
    const CurrentFolderScope restore(files, std::move(saved));
    for (std::size_t i = 1; i <= count; ++i) {
      const std::string pattern = GetToken(separated, ";", i);
      pump.ProcessMessages();
      if (pattern.empty()) continue;  // the system finds nothing for an empty name
      for (const platform::FindData& entry : files.FindAll(pattern)) {
        if (!PassesArchiveFilter(entry)) continue;
        pump.ProcessMessages();
        list.push_back(fullPath ? folder + entry.name : entry.name);
      }
    }
  } catch (...) {
  }
}

}  // namespace qm::shortcuts
