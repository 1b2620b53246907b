// Windows bitmap checks: small bitmaps built here, good ones and every way of spoiling one.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "toolkit/BitmapInfo.h"
#include "toolkit/ExtControls.h"

namespace qm::toolkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct BmpShape {
  std::int32_t width = 4;
  std::int32_t height = 3;
  int bitCount = 24;
  std::uint32_t headerSize = 40;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t rleBytes = 0;  // for the run-length encodings: the size of the coded data
};

// A BMP file laid out the way a paint program writes one, pixels set to a pattern.
Bytes BuildBmp(const BmpShape& s) {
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
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offBits));
  Put32(b, 14, s.headerSize);
  if (core) {
    Put16(b, 18, static_cast<std::uint32_t>(s.width));
    Put16(b, 20, static_cast<std::uint32_t>(s.height));
    Put16(b, 22, 1);
    Put16(b, 24, static_cast<std::uint32_t>(s.bitCount));
  } else {
    Put32(b, 18, static_cast<std::uint32_t>(s.width));
    Put32(b, 22, static_cast<std::uint32_t>(s.height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(s.bitCount));
    Put32(b, 30, s.compression);
    Put32(b, 34, static_cast<std::uint32_t>(pixelBytes));
    Put32(b, 46, s.colorsUsed);
  }
  for (std::size_t i = static_cast<std::size_t>(offBits); i < b.size(); ++i) {
    b[i] = static_cast<std::uint8_t>(i * 7);
  }
  return b;
}

struct ValidCase {
  const char* name;
  BmpShape shape;
  int width;
  int height;
  bool topDown;
};

class ValidBitmap : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidBitmap, IsTakenWithItsSize) {
  const std::vector<std::uint8_t> bytes = BuildBmp(GetParam().shape);
  const BitmapInfo info = ReadBitmapInfo(bytes);
  EXPECT_EQ(info.width, GetParam().width);
  EXPECT_EQ(info.height, GetParam().height);
  EXPECT_EQ(info.bitCount, GetParam().shape.bitCount);
  EXPECT_EQ(info.topDown, GetParam().topDown);
  // The file header's own offset, which the painter hands the pixel data from.
  EXPECT_EQ(info.pixelOffset, static_cast<std::uint32_t>(bytes[10] | bytes[11] << 8 |
                                                         bytes[12] << 16 | bytes[13] << 24));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ValidBitmap,
    ::testing::Values(
        ValidCase{"Mono", {.width = 9, .height = 5, .bitCount = 1}, 9, 5, false},
        ValidCase{"SixteenColours", {.width = 3, .height = 2, .bitCount = 4}, 3, 2, false},
        ValidCase{"Paletted", {.width = 32, .height = 32, .bitCount = 8}, 32, 32, false},
        ValidCase{"ShortPalette",
                  {.width = 5, .height = 5, .bitCount = 8, .colorsUsed = 16},
                  5,
                  5,
                  false},
        ValidCase{"TrueColour", {.width = 150, .height = 313, .bitCount = 24}, 150, 313, false},
        ValidCase{"WithAlpha", {.width = 16, .height = 16, .bitCount = 32}, 16, 16, false},
        ValidCase{"TopDown", {.width = 48, .height = -48, .bitCount = 24}, 48, 48, true},
        ValidCase{"HighColourMasks",
                  {.width = 7, .height = 3, .bitCount = 16, .compression = 3},
                  7,
                  3,
                  false},
        ValidCase{"V5Header",
                  {.width = 2, .height = 2, .bitCount = 32, .headerSize = 124, .compression = 3},
                  2,
                  2,
                  false},
        ValidCase{"CoreHeader",
                  {.width = 10, .height = 4, .bitCount = 8, .headerSize = 12},
                  10,
                  4,
                  false},
        ValidCase{"RunLength8",
                  {.width = 8, .height = 8, .bitCount = 8, .compression = 1, .rleBytes = 20},
                  8,
                  8,
                  false},
        ValidCase{"OneByOne", {.width = 1, .height = 1, .bitCount = 24}, 1, 1, false}),
    [](const ::testing::TestParamInfo<ValidCase>& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  BmpShape shape;
  std::function<void(Bytes&)> spoil;
};

class InvalidBitmap : public ::testing::TestWithParam<BadCase> {};

TEST_P(InvalidBitmap, IsRefusedWithTheSystemText) {
  Bytes bytes = BuildBmp(GetParam().shape);
  if (GetParam().spoil) GetParam().spoil(bytes);
  try {
    ReadBitmapInfo(bytes);
    FAIL() << "taken";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Bitmap image is not valid");
  }
}

auto Cut(std::size_t size) {
  return [size](Bytes& b) { b.resize(size); };
}
auto Set32(std::size_t at, std::uint32_t v) {
  return [at, v](Bytes& b) { Put32(b, at, v); };
}
auto Set16(std::size_t at, std::uint32_t v) {
  return [at, v](Bytes& b) { Put16(b, at, v); };
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, InvalidBitmap,
    ::testing::Values(
        BadCase{"OneByte", {}, Cut(1)}, BadCase{"BadMagic", {}, [](Bytes& b) { b[1] = 'A'; }},
        BadCase{"PngSignature", {}, [](Bytes& b) { b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }},
        BadCase{"CutInFileHeader", {}, Cut(12)}, BadCase{"CutInInfoHeader", {}, Cut(30)},
        BadCase{"CutInPalette", {.bitCount = 8}, Cut(14 + 40 + 100)},
        BadCase{"CutInPixels", {}, [](Bytes& b) { b.pop_back(); }},
        BadCase{"PaletteRunsPastTheEnd",
                {.bitCount = 8},
                [](Bytes& b) {
                  // Pixels claimed right after the header, the 256 colours cut off.
                  Put32(b, 10, 54);
                  b.resize(54 + 12);
                }},
        BadCase{"UnknownHeaderSize", {}, Set32(14, 20)},
        BadCase{"HugeHeaderSize", {}, Set32(14, 0xFFFFFFF0u)},
        BadCase{"ZeroPlanes", {}, Set16(26, 0)},
        BadCase{"OddBitCount", {.bitCount = 8}, Set16(28, 3)},
        BadCase{"ZeroWidth", {}, Set32(18, 0)}, BadCase{"ZeroHeight", {}, Set32(22, 0)},
        BadCase{"NegativeWidth", {}, Set32(18, static_cast<std::uint32_t>(-4))},
        BadCase{"MostNegativeHeight", {}, Set32(22, 0x80000000u)},
        BadCase{"AbsurdWidthWithItsPixels", {.width = 20000, .height = 1, .bitCount = 1}, nullptr},
        BadCase{"AbsurdSizeInATinyFile", {}, Set32(18, 0x7FFFFFFF)},
        BadCase{"TooManyColours", {.bitCount = 8}, Set32(46, 257)},
        BadCase{"HugeColourCount", {.bitCount = 24}, Set32(46, 0x40000000u)},
        BadCase{"PixelsPastTheEnd", {}, Set32(10, 0xFFFFFF00u)},
        BadCase{"PixelsInsideTheHeader", {}, Set32(10, 20)},
        BadCase{"JpegInside", {}, Set32(30, 4)}, BadCase{"RunLengthOfTrueColour", {}, Set32(30, 1)},
        BadCase{"MasksOnAPalette", {.bitCount = 8}, Set32(30, 3)},
        BadCase{"RunLengthWithoutData",
                {.bitCount = 8, .compression = 1, .rleBytes = 16},
                Set32(34, 0)},
        BadCase{"RunLengthTopDown",
                {.bitCount = 8, .compression = 1, .rleBytes = 16},
                Set32(22, static_cast<std::uint32_t>(-3))},
        BadCase{"CoreHeaderThirtyTwoBits", {.bitCount = 24, .headerSize = 12}, Set16(24, 32)}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(PictureLoad, AutoSizeTakesTheBitmapsSizeAndKeepsThePlace) {
  Picture picture{nullptr, "Image1"};
  picture.SetBounds(11, 12, 100, 100);
  picture.SetAutoSize(true);
  platform::MemoryStream stream(BuildBmp({.width = 32, .height = 32, .bitCount = 8}));
  stream.Seek(0, platform::SeekOrigin::End);  // read from the start wherever the stream stands

  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Bounds(), (Rect{11, 12, 32, 32}));
  EXPECT_EQ(picture.Bitmap(), stream.Bytes());
  EXPECT_EQ(picture.BitmapWidth(), 32);
}

TEST(PictureLoad, WithoutAutoSizeTheBoundsStay) {
  Picture picture{nullptr, "Image2"};
  picture.SetBounds(0, 65, 150, 313);
  platform::MemoryStream stream(BuildBmp({.width = 16, .height = 20, .bitCount = 24}));
  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Bounds(), (Rect{0, 65, 150, 313}));
  EXPECT_EQ(picture.BitmapHeight(), 20);
}

TEST(PictureLoad, ABadImageLeavesThePictureAsItWasAndAnEmptyStreamClearsIt) {
  Picture picture{nullptr, "Logo"};
  picture.SetAutoSize(true);
  platform::MemoryStream good(BuildBmp({.width = 48, .height = 48, .bitCount = 24}));
  picture.LoadFromStream(good);

  platform::MemoryStream bad(Bytes{'B', 'M', 0, 0});
  EXPECT_THROW(picture.LoadFromStream(bad), Exception);
  EXPECT_EQ(picture.Bitmap(), good.Bytes());
  EXPECT_EQ(picture.Bounds().width, 48);

  platform::MemoryStream empty;
  picture.LoadFromStream(empty);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.BitmapWidth(), 0);
}

}  // namespace
}  // namespace qm::toolkit
