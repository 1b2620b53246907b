#include "package/SidePicture.h"

#include <zlib.h>

#include <algorithm>

#include "base/BitmapReader.h"
#include "base/Exception.h"

namespace qm::package {

namespace {

[[noreturn]] void Damaged(const char* why) {
  throw EInvalidBitmap(std::string("its deflated bitmap ") + why);
}

class InflateStream {
 public:
  InflateStream() {
    if (inflateInit(&z) != Z_OK) throw Exception("Out of memory");
  }
  ~InflateStream() { inflateEnd(&z); }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  z_stream z{};
};

}  // namespace

std::vector<std::uint8_t> InflateSidePicture(std::span<const std::uint8_t> stored) {
  if (stored.size() >= 2 && stored[0] == 'B' && stored[1] == 'M') {
    return {stored.begin(), stored.end()};
  }
  // One byte past the largest file, so that the bitmap reader refuses a larger one itself.
  constexpr std::size_t kAtMost = static_cast<std::size_t>(platform::kMaxBitmapFileBytes) + 1;
  InflateStream inflater;
  z_stream& z = inflater.z;
  z.next_in = const_cast<Bytef*>(stored.data());  // zlib only reads it
  z.avail_in = static_cast<uInt>(stored.size());
  std::vector<std::uint8_t> bitmap;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (bitmap.size() == kAtMost) Damaged("is larger than 64 MiB");
    const std::size_t done = bitmap.size();
    bitmap.resize(std::min(kAtMost, std::max<std::size_t>(2 * done, 64 * 1024)));
    z.next_out = bitmap.data() + done;
    z.avail_out = static_cast<uInt>(bitmap.size() - done);
    result = inflate(&z, Z_NO_FLUSH);
    bitmap.resize(bitmap.size() - z.avail_out);
    if (result == Z_BUF_ERROR && z.avail_in == 0) Damaged("ends before its stream does");
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      Damaged("is damaged");
    }
  }
  if (z.avail_in != 0) Damaged("has bytes after its stream's end");
  return bitmap;
}

}  // namespace qm::package
