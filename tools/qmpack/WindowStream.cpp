#include "tools/qmpack/WindowStream.h"

#include <algorithm>

#include "base/Exception.h"

namespace qm::qmpack {

std::int32_t WindowStream::Read(void* buffer, std::int32_t count) {
  const auto want =
      static_cast<std::int32_t>(std::min<std::int64_t>(std::max(count, 0), size_ - position_));
  if (want <= 0) return 0;
  inner_.SetPosition(offset_ + position_);
  const std::int32_t got = platform::ReadFully(inner_, buffer, want);
  position_ += std::max(got, 0);
  return got;
}

std::int32_t WindowStream::Write(const void*, std::int32_t) { return 0; }

std::int64_t WindowStream::Seek(std::int64_t offset, platform::SeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == platform::SeekOrigin::Current) base = position_;
  if (origin == platform::SeekOrigin::End) base = size_;
  if (base + offset < 0) throw EStreamError("Stream seek error");
  position_ = base + offset;
  return position_;
}

void WindowStream::SetSize(std::int64_t) { throw EStreamError("Stream write error"); }

}  // namespace qm::qmpack
