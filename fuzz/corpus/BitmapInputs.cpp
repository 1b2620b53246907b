// The bitmap target's inputs: the pictures of a package (the 32 x 32 icon, the 48 x 48 logo) as
// the tests make them, and the other kinds a paint program writes, made from them.
#include "fuzz/corpus/Corpus.h"
#include "tests/support/Bytes.h"

namespace qm::fuzz {
namespace {

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A bitmap of another depth or coding: the test's 24-bit file with the header fields changed and
// room made for the palette (or masks) before the pixels.
Bytes Variant(int width, int height, int bitCount, std::uint32_t compression, std::uint32_t colours,
              std::uint32_t tableBytes) {
  Bytes b = test::MakeBitmap(width, height);
  Put16(b, 28, static_cast<std::uint32_t>(bitCount));
  Put32(b, 30, compression);
  Put32(b, 46, colours);
  b.insert(b.begin() + 54, tableBytes, 0x40);
  Put32(b, 10, 54 + tableBytes);
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// The OS/2 core header: 12 bytes, 16-bit sizes, three-byte palette entries.
Bytes Core(int width, int height) {
  Bytes b(14 + 12 + 3 * 256, 0);
  const std::uint32_t row = static_cast<std::uint32_t>((width + 3) / 4 * 4);
  b.resize(b.size() + row * static_cast<std::uint32_t>(height), 0x11);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 14 + 12 + 3 * 256);
  Put32(b, 14, 12);
  Put16(b, 18, static_cast<std::uint32_t>(width));
  Put16(b, 20, static_cast<std::uint32_t>(height));
  Put16(b, 22, 1);
  Put16(b, 24, 8);
  return b;
}

}  // namespace

void AddBitmapInputs(Corpus& corpus) {
  corpus.Seed("bitmap", "icon", test::MakeBitmap(32, 32));
  corpus.Seed("bitmap", "logo", test::MakeBitmap(48, 48));
  corpus.Seed("bitmap", "one-pixel", test::MakeBitmap(1, 1));
  Bytes topDown = test::MakeBitmap(5, 3);
  Put32(topDown, 22, static_cast<std::uint32_t>(-3));
  corpus.Seed("bitmap", "top-down", topDown);
  corpus.Seed("bitmap", "mono", Variant(9, 5, 1, 0, 0, 8));
  corpus.Seed("bitmap", "sixteen-colours", Variant(7, 4, 4, 0, 0, 64));
  corpus.Seed("bitmap", "paletted", Variant(8, 8, 8, 0, 16, 64));
  corpus.Seed("bitmap", "run-length", Variant(8, 8, 8, 1, 0, 1024));
  corpus.Seed("bitmap", "masks", Variant(6, 2, 16, 3, 0, 12));
  corpus.Seed("bitmap", "alpha", Variant(4, 4, 32, 0, 0, 0));
  corpus.Seed("bitmap", "core", Core(10, 4));
  Bytes v5 = Variant(2, 2, 32, 3, 0, 124 - 40);
  Put32(v5, 14, 124);
  corpus.Seed("bitmap", "v5-header", v5);
  Bytes cut = test::MakeBitmap(32, 32);
  cut.resize(cut.size() - 1);
  corpus.Seed("bitmap", "cut-pixels", cut);
}

}  // namespace qm::fuzz
