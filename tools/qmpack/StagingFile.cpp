#include "tools/qmpack/StagingFile.h"

#include <algorithm>

#include "platform/Exception.h"
#include "tools/qmpack/CommandErrors.h"

namespace qm::qmpack {

StagingFile::StagingFile(platform::FileSystem& files, std::string target, std::string shown)
    : files_(files), target_(std::move(target)), shown_(std::move(shown)) {
  path_ = target_ + ".qmpack-part";
  for (int n = 1; files_.FileExists(path_) || files_.DirectoryExists(path_); ++n) {
    path_ = target_ + ".qmpack-part" + std::to_string(n);
  }
}

StagingFile::~StagingFile() {
  if (created_ && !committed_) files_.DeleteFile(path_);
}

std::unique_ptr<platform::Stream> StagingFile::Create() {
  try {
    auto stream = files_.OpenFile(path_, platform::FileOpen::CreateExclusive);
    created_ = true;
    return stream;
  } catch (const Exception& error) {
    throw CommandError(shown_ + ": " + error.what());
  }
}

void StagingFile::Write(std::span<const std::uint8_t> bytes) {
  const auto stream = Create();
  constexpr std::size_t kPiece = 1 << 30;  // the stream's counts are 32-bit
  try {
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      const std::size_t size = std::min(kPiece, bytes.size() - at);
      platform::WriteBuffer(*stream, bytes.data() + at, static_cast<std::int32_t>(size));
    }
  } catch (const Exception& error) {
    throw CommandError(shown_ + ": " + error.what());
  }
}

void StagingFile::Commit() {
  // The system's rename does not replace a file, so the old one goes first; it is gone only
  // once its replacement is complete.
  if (files_.FileExists(target_) && !files_.DeleteFile(target_)) {
    throw CommandError(shown_ + ": cannot replace the file");
  }
  if (!files_.RenameFile(path_, target_)) throw CommandError(shown_ + ": cannot create the file");
  committed_ = true;
}

}  // namespace qm::qmpack
