#pragma once

#include <cstdint>

#include "base/Stream.h"

namespace qm::qmpack {

// Bytes [offset, offset + size) of another stream as a stream of their own, to be read only: the
// package inside a setup program, read where it lies instead of copied out.
class WindowStream : public platform::Stream {
 public:
  WindowStream(platform::Stream& inner, std::int64_t offset, std::int64_t size)
      : inner_(inner), offset_(offset), size_(size) {}

  std::int32_t Read(void* buffer, std::int32_t count) override;
  // Refused: the window is for reading.
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
  void SetSize(std::int64_t size) override;

 private:
  platform::Stream& inner_;
  std::int64_t offset_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

}  // namespace qm::qmpack
