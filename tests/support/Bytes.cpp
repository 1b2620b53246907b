#include "tests/support/Bytes.h"

#include <algorithm>

#include "tests/unit/pefile/TestPeBuilder.h"

namespace qm::test {
namespace {

void Put16(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

}  // namespace

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes MakeBitmap(int width, int height) {
  const std::uint32_t row = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
  const std::uint32_t imageSize = row * static_cast<std::uint32_t>(height);
  Bytes bmp(54 + imageSize, 0x80);
  std::fill(bmp.begin(), bmp.begin() + 54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Put32(bmp, 10, 54);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, static_cast<std::uint32_t>(width));
  Put32(bmp, 22, static_cast<std::uint32_t>(height));
  Put16(bmp, 26, 1);
  Put16(bmp, 28, 24);
  Put32(bmp, 34, imageSize);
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
