/*
 * Checks the headers of a BMP file held in memory and returns its size, depth, row order and pixel
 * offset without decoding pixels. Reader does bounds-checked little-endian reads; ReadBitmapInfo
 * works from the headers through compression and palette to the pixel data, and later steps rely
 * on limits set by earlier ones. A failed check ends in Invalid, which throws, so the caller gets
 * a complete BitmapInfo or an exception.
 */
#include "toolkit/BitmapInfo.h"

#include <cstddef>

#include "platform/Exception.h"

namespace qm::toolkit {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;

[[noreturn]] void Invalid() { throw Exception("Bitmap image is not valid"); }

class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  std::uint16_t U16(std::size_t offset) const {
    Need(offset, 2);
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::uint32_t U32(std::size_t offset) const {
    Need(offset, 4);
    return static_cast<std::uint32_t>(bytes_[offset]) |
           (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  // Subtracts instead of adding offset and count, so a huge offset can't wrap round. With 10
  // bytes, offset 8 and count 4, only 2 remain and the read is refused.
  void Need(std::size_t offset, std::size_t count) const {
    if (offset > bytes_.size() || bytes_.size() - offset < count) Invalid();
  }
  const std::vector<std::uint8_t>& bytes_;
};

bool IsKnownInfoHeaderSize(std::uint32_t size) {
  // BITMAPINFOHEADER, its two extensions with colour masks, BITMAPV4HEADER, BITMAPV5HEADER.
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsPaletted(int bitCount) { return bitCount <= 8; }

}  // namespace

BitmapInfo ReadBitmapInfo(const std::vector<std::uint8_t>& bytes) {
  const Reader in(bytes);
  if (in.Size() > kMaxBitmapFileBytes) Invalid();
  if (in.Size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') Invalid();
  const std::int64_t pixelOffset = in.U32(10);
  const std::uint32_t headerSize = in.U32(kFileHeaderSize);

  BitmapInfo info;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colorsUsed = 0;
  std::uint32_t imageSize = 0;
  std::int64_t paletteEntrySize = 4;
  std::int64_t masksSize = 0;

  // This older header has unsigned 16-bit sides and no compression field, so such a bitmap is
  // bottom-up and compression stays kBiRgb. Its palette entries have 3 bytes, not 4.
  if (headerSize == kCoreHeaderSize) {
    width = in.U16(kFileHeaderSize + 4);
    height = in.U16(kFileHeaderSize + 6);
    planes = in.U16(kFileHeaderSize + 8);
    info.bitCount = in.U16(kFileHeaderSize + 10);
    paletteEntrySize = 3;
    if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24) {
      Invalid();
    }
  } else if (IsKnownInfoHeaderSize(headerSize)) {
    width = in.I32(kFileHeaderSize + 4);
    height = in.I32(kFileHeaderSize + 8);
    planes = in.U16(kFileHeaderSize + 12);
    info.bitCount = in.U16(kFileHeaderSize + 14);
    compression = in.U32(kFileHeaderSize + 16);
    imageSize = in.U32(kFileHeaderSize + 20);
    colorsUsed = in.U32(kFileHeaderSize + 32);
    // The three masks follow a plain info header; the larger headers hold them inside.
    if (compression == kBiBitFields && headerSize == kInfoHeaderSize) masksSize = 12;
    switch (info.bitCount) {
      case 1:
      case 4:
      case 8:
      case 16:
      case 24:
      case 32:
        break;
      default:
        Invalid();
    }
  } else {
    Invalid();
  }

  if (planes != 1) Invalid();
  // A negative height marks rows stored top to bottom. The 64-bit type lets even the lowest 32-bit
  // value be negated without overflow.
  if (height < 0) {
    info.topDown = true;
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) Invalid();
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);

  switch (compression) {
    case kBiRgb:
      break;
    case kBiRle8:
      if (info.bitCount != 8 || info.topDown) Invalid();
      break;
    case kBiRle4:
      if (info.bitCount != 4 || info.topDown) Invalid();
      break;
    case kBiBitFields:
      if (info.bitCount != 16 && info.bitCount != 32) Invalid();
      break;
    default:
      Invalid();
  }

  // Zero colours in a paletted bitmap means a full palette, 16 entries at 4 bits. Deeper bitmaps
  // may carry an optional palette, where zero means none.
  std::int64_t paletteCount = colorsUsed;
  if (IsPaletted(info.bitCount)) {
    const std::int64_t maxColors = std::int64_t{1} << info.bitCount;
    if (paletteCount == 0) paletteCount = maxColors;
    if (paletteCount > maxColors) Invalid();
  } else if (paletteCount > 256) {
    Invalid();
  }

  const std::int64_t headersEnd = static_cast<std::int64_t>(kFileHeaderSize) + headerSize;
  // For a 40-byte header, 8 bits and a full palette this is 14 + 40 + 0 + 256 * 4 = 1078.
  const std::int64_t paletteEnd = headersEnd + masksSize + paletteCount * paletteEntrySize;
  if (paletteEnd > in.Size()) Invalid();
  if (pixelOffset < headersEnd + masksSize || pixelOffset > in.Size()) Invalid();
  info.pixelOffset = static_cast<std::uint32_t>(pixelOffset);

  std::int64_t pixelBytes = 0;
  // The length of run-length data can't be worked out from the sides, so the header has to state
  // it.
  if (compression == kBiRle8 || compression == kBiRle4) {
    pixelBytes = imageSize;
    if (pixelBytes == 0) Invalid();
  } else {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes.
    const std::int64_t rowBytes = (width * info.bitCount + 31) / 32 * 4;
    pixelBytes = rowBytes * height;
  }
  // The difference can't be negative, because pixelOffset was checked against the file size above.
  if (pixelBytes > in.Size() - pixelOffset) Invalid();
  return info;
}

}  // namespace qm::toolkit
