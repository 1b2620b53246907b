#include "tests/unit/platform/files/TestBackends.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>

namespace qm::testing {

std::string MakeScratchFolder(platform::FileSystem& files) {
  static std::atomic<int> counter{0};
  std::string temp = files.TempPath();
  if (temp.empty()) throw std::runtime_error("no temporary folder");
  const char separator = temp.back();
  std::random_device random;
  const std::string folder =
      temp + "qmtest-" + std::to_string(random()) + "-" + std::to_string(counter++) + separator;
  if (!files.CreateDirectories(folder.substr(0, folder.size() - 1))) {
    throw std::runtime_error("cannot create " + folder);
  }
  return folder;
}

void WriteRaw(platform::FileSystem& files, const std::string& path,
              const std::vector<std::uint8_t>& bytes) {
  auto stream = files.OpenFile(path, platform::FileOpen::Create);
  const auto count = static_cast<std::int32_t>(bytes.size());
  if (count > 0 && stream->Write(bytes.data(), count) != count) {
    throw std::runtime_error("short write to " + path);
  }
}

std::vector<std::uint8_t> ReadRaw(platform::FileSystem& files, const std::string& path) {
  // Shared for writing too, so a file that a container holds open can still be looked at.
  auto stream = files.OpenFile(path, platform::FileOpen::ReadWriteShared);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

}  // namespace qm::testing
