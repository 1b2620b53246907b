#include "tests/support/Bytes.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "base/ByteOrder.h"
#include "tests/support/TestPeBuilder.h"

namespace qm::test {

using platform::PutU16;
using platform::PutU32;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Deflated(const Bytes& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

Bytes MakeBitmap(const BitmapShape& s) {
  const bool core = s.headerSize == 12;
  const std::int64_t entrySize = core ? 3 : 4;
  std::int64_t paletteCount = s.colorsUsed;
  if (s.bitCount <= 8 && paletteCount == 0) paletteCount = std::int64_t{1} << s.bitCount;
  const std::int64_t masks = (s.compression == 3 && s.headerSize == 40) ? 12 : 0;
  const std::int64_t rows = s.height < 0 ? -static_cast<std::int64_t>(s.height) : s.height;
  const std::int64_t rowBytes = (static_cast<std::int64_t>(s.width) * s.bitCount + 31) / 32 * 4;
  const std::int64_t pixelBytes =
      (s.compression == 1 || s.compression == 2) ? s.rleBytes : rowBytes * rows;
  const std::int64_t offBits = 14 + s.headerSize + masks + paletteCount * entrySize;
  Bytes b(static_cast<std::size_t>(offBits + pixelBytes), 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, static_cast<std::uint32_t>(offBits));
  PutU32(b, 14, s.headerSize);
  if (core) {
    PutU16(b, 18, static_cast<std::uint16_t>(s.width));
    PutU16(b, 20, static_cast<std::uint16_t>(s.height));
    PutU16(b, 22, 1);
    PutU16(b, 24, static_cast<std::uint16_t>(s.bitCount));
  } else {
    PutU32(b, 18, static_cast<std::uint32_t>(s.width));
    PutU32(b, 22, static_cast<std::uint32_t>(s.height));
    PutU16(b, 26, 1);
    PutU16(b, 28, static_cast<std::uint16_t>(s.bitCount));
    PutU32(b, 30, s.compression);
    PutU32(b, 34, static_cast<std::uint32_t>(pixelBytes));
    PutU32(b, 46, s.colorsUsed);
  }
  for (std::size_t i = static_cast<std::size_t>(offBits); i < b.size(); ++i) {
    b[i] = static_cast<std::uint8_t>(i * 7);
  }
  return b;
}

Bytes MakeBitmap(int width, int height) {
  Bytes bmp = MakeBitmap(BitmapShape{.width = width, .height = height});
  std::fill(bmp.begin() + 54, bmp.end(), 0x80);
  return bmp;
}

Bytes MakeDll(const std::vector<std::string>& exportNames) {
  pefile::test::TestPe pe;
  pe.characteristics = 0x2102;  // executable, 32-bit, DLL
  const std::uint32_t rva = pe.NextRva();
  pe.sections.push_back({".edata", pefile::test::BuildExportSection(rva, exportNames)});
  pe.directories[0] = {rva, static_cast<std::uint32_t>(pe.sections.back().data.size())};
  return pe.Build();
}

}  // namespace qm::test
