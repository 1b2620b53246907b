#include "tools/qmpack/package/TempFile.h"

#include <atomic>
#include <chrono>

#include "platform/Exception.h"
#include "tools/qmpack/zip/PathText.h"

namespace qm::qmpack {

TempFile::TempFile(const std::filesystem::path& target) : target_(target) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = target;
  path_ += ".tmp" + std::to_string(now % 1000000007) + "-" + std::to_string(counter++);
}

TempFile::~TempFile() {
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

void TempFile::Commit() {
  std::error_code error;
  std::filesystem::rename(path_, target_, error);
  if (error) {
    throw Exception("Cannot write file \"" + PathText(target_) + "\": " + error.message());
  }
  committed_ = true;
}

}  // namespace qm::qmpack
