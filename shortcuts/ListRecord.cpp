#include "shortcuts/ListRecord.h"

#include "datafile/PackageNames.h"
#include "datafile/TDataFile.h"
#include "platform/Stream.h"

namespace qm::shortcuts {

void WriteListRecord(platform::FileSystem& files, const std::string& containerFile,
                     const std::string& ident, const std::vector<std::string>& lines) {
  std::vector<std::uint8_t> text;
  for (const std::string& line : lines) {
    text.insert(text.end(), line.begin(), line.end());
    text.push_back('\r');
    text.push_back('\n');
  }
  platform::MemoryStream stream(std::move(text));
  datafile::TDataFile container(files, containerFile);
  container.WriteStream(datafile::kSetupSection, ident, stream);
}

}  // namespace qm::shortcuts
