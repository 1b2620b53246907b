#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

using Bytes = std::vector<std::uint8_t>;

// The fields of a Windows bitmap file that a bitmap reader decides on.
struct BitmapShape {
  std::int32_t width = 4;
  std::int32_t height = 3;  // negative: rows top-down
  int bitCount = 24;
  std::uint32_t headerSize = 40;  // 12 for the core header
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t rleBytes = 0;  // for the run-length encodings: the size of the coded data
};

// A BMP file laid out the way a paint program writes one: full palette, masks after a plain info
// header when asked for, pixels set to a pattern.
Bytes MakeBitmap(const BitmapShape& shape);

// A 24-bit Windows bitmap file of the given size, every pixel one colour.
Bytes MakeBitmap(int width, int height);

// A 32-bit DLL image whose export directory names the given functions.
Bytes MakeDll(const std::vector<std::string>& exportNames);

Bytes ToBytes(const std::string& text);

// The bytes in the zlib format (RFC 1950), as the stub carries its side picture.
Bytes Deflated(const Bytes& bytes);

}  // namespace qm::test
