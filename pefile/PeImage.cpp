#include "pefile/PeImage.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "base/Exception.h"

namespace qm::pefile {

using platform::InRange;
using platform::ReadU16;
using platform::ReadU32;

namespace {

constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kMaxSections = 96;  // the loader's own limit
constexpr std::size_t kMaxDirectories = 16;
// A name of exactly 4096 characters is accepted if its zero byte comes next; one more character is
// refused.
constexpr std::size_t kMaxExportName = 4096;

[[noreturn]] void Refuse(const std::string& cause) {
  throw Exception("Not a valid PE file: " + cause + ".");
}

// Subtracting one flips the lowest set bit and those below it: 0x200 & 0x1FF is 0, but 0x600 &
// 0x5FF leaves 0x400. Zero needs its own test, as it would pass this one.
bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

PeImage::PeImage(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)), fileSize_(bytes_.size()) {
  Parse();
}

PeImage::PeImage(std::vector<std::uint8_t> head, std::uint64_t fileSize)
    : bytes_(std::move(head)), fileSize_(std::max<std::uint64_t>(fileSize, bytes_.size())) {
  Parse();
}

// The headers are read from the bytes held (a head too short for them is refused as a file that
// ends there); the sections are checked against the whole file.
void PeImage::Parse() {
  const std::span<const std::uint8_t> b(bytes_);
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') Refuse("no MZ header");
  const std::size_t pe = ReadU32(b, 0x3C, "the PE header offset");
  if (!InRange(b.size(), pe, 4 + kCoffHeaderSize)) Refuse("the PE header lies past the end");
  if (b[pe] != 'P' || b[pe + 1] != 'E' || b[pe + 2] != 0 || b[pe + 3] != 0) {
    Refuse("no PE signature");
  }
  const std::size_t coff = pe + 4;
  machine_ = ReadU16(b, coff, "the machine");
  const std::size_t sectionCount = ReadU16(b, coff + 2, "the section count");
  pointerToSymbolTable_ = ReadU32(b, coff + 8, "the symbol table pointer");
  const std::size_t optionalSize = ReadU16(b, coff + 16, "the optional header size");
  characteristics_ = ReadU16(b, coff + 18, "the characteristics");

  optionalOffset_ = coff + kCoffHeaderSize;
  if (!InRange(b.size(), optionalOffset_, optionalSize)) {
    Refuse("the optional header lies past the end");
  }
  if (optionalSize < 2) Refuse("no optional header");
  magic_ = ReadU16(b, optionalOffset_, "the optional header magic");
  std::size_t fixedSize = 0;
  std::size_t countOffset = 0;
  if (magic_ == kMagicPe32) {
    fixedSize = 96;
    countOffset = 92;
  } else if (magic_ == kMagicPe32Plus) {
    fixedSize = 112;
    countOffset = 108;
  } else {
    Refuse("unknown optional header magic");
  }
  if (optionalSize < fixedSize) Refuse("the optional header is too short");
  const auto opt = [&](std::size_t at) { return optionalOffset_ + at; };
  sizeOfInitializedData_ = ReadU32(b, opt(8), "SizeOfInitializedData");
  sectionAlignment_ = ReadU32(b, opt(32), "SectionAlignment");
  fileAlignment_ = ReadU32(b, opt(36), "FileAlignment");
  sizeOfImage_ = ReadU32(b, opt(56), "SizeOfImage");
  sizeOfHeaders_ = ReadU32(b, opt(60), "SizeOfHeaders");
  checkSum_ = ReadU32(b, opt(64), "CheckSum");
  if (!IsPowerOfTwo(fileAlignment_) || !IsPowerOfTwo(sectionAlignment_) ||
      sectionAlignment_ < fileAlignment_) {
    Refuse("bad section or file alignment");
  }

  const std::size_t declared = ReadU32(b, opt(countOffset), "NumberOfRvaAndSizes");
  const std::size_t room = (optionalSize - fixedSize) / 8;
  if (declared > room) Refuse("the data directories run past the optional header");
  directoriesOffset_ = opt(fixedSize);
  for (std::size_t i = 0; i < std::min(declared, kMaxDirectories); ++i) {
    directories_.push_back({ReadU32(b, DirectoryOffset(i), "a data directory"),
                            ReadU32(b, DirectoryOffset(i) + 4, "a data directory")});
  }

  const std::size_t sectionTable = optionalOffset_ + optionalSize;
  if (sectionCount > kMaxSections) Refuse("too many sections");
  if (!InRange(b.size(), sectionTable, sectionCount * kSectionHeaderSize)) {
    Refuse("the section table lies past the end");
  }
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = sectionTable + i * kSectionHeaderSize;
    SectionHeader s;
    for (std::size_t c = 0; c < 8 && b[at + c] != 0; ++c) s.name += static_cast<char>(b[at + c]);
    s.virtualSize = ReadU32(b, at + 8, "a section header");
    s.virtualAddress = ReadU32(b, at + 12, "a section header");
    s.sizeOfRawData = ReadU32(b, at + 16, "a section header");
    s.pointerToRawData = ReadU32(b, at + 20, "a section header");
    s.characteristics = ReadU32(b, at + 36, "a section header");
    s.headerOffset = at;
    if (s.sizeOfRawData != 0 && std::uint64_t{s.pointerToRawData} + s.sizeOfRawData > fileSize_) {
      Refuse("the data of section \"" + s.name + "\" lies past the end");
    }
    if (static_cast<std::uint64_t>(s.virtualAddress) + std::max(s.virtualSize, s.sizeOfRawData) >
        0xFFFFFFFFull) {
      Refuse("section \"" + s.name + "\" wraps past 4 GB");
    }
    sections_.push_back(std::move(s));
  }
}

DataDirectory PeImage::Directory(std::size_t index) const {
  return index < directories_.size() ? directories_[index] : DataDirectory{};
}

// The larger of the two sizes counts, so a hit does not mean that file bytes exist there. If
// sections overlap, the first in table order wins. The pointer refers into sections_ and lives no
// longer than the image.
const SectionHeader* PeImage::SectionAt(std::uint32_t rva) const {
  for (const SectionHeader& s : sections_) {
    const std::uint64_t span = std::max(s.virtualSize, s.sizeOfRawData);
    if (rva >= s.virtualAddress && rva - s.virtualAddress < span) return &s;
  }
  return nullptr;
}

std::optional<std::size_t> PeImage::RvaToOffset(std::uint32_t rva, std::uint32_t size) const {
  if (static_cast<std::uint64_t>(rva) + size <=
          std::min<std::uint64_t>(sizeOfHeaders_, fileSize_) &&
      (sections_.empty() || rva < sections_.front().virtualAddress)) {
    return rva;
  }
  const SectionHeader* s = SectionAt(rva);
  // A section without file data backs nothing, not even an empty range: its PointerToRawData is
  // unchecked and may point anywhere.
  if (s == nullptr || s->sizeOfRawData == 0) return std::nullopt;
  std::uint64_t backed = s->sizeOfRawData;
  if (s->virtualSize != 0) backed = std::min<std::uint64_t>(backed, s->virtualSize);
  const std::uint64_t inside = rva - s->virtualAddress;
  if (inside > backed || size > backed - inside) return std::nullopt;
  return s->pointerToRawData + inside;
}

std::span<const std::uint8_t> PeImage::BytesAt(std::uint32_t rva, std::uint32_t size,
                                               const char* what) const {
  const auto offset = RvaToOffset(rva, size);
  if (!offset) Refuse(std::string(what) + " lies outside the file's sections");
  if (!InRange(bytes_.size(), *offset, size))
    Refuse(std::string(what) + " lies past the part read");
  return std::span<const std::uint8_t>(bytes_).subspan(*offset, size);
}

std::string PeImage::ReadCString(std::uint32_t rva, const char* what) const {
  const auto start = RvaToOffset(rva, 1);
  if (!start) Refuse(std::string(what) + " lies outside the file's sections");
  // The name must end inside the same section's file bytes.
  const SectionHeader* s = SectionAt(rva);
  std::size_t end = bytes_.size();
  if (s != nullptr) {
    end = static_cast<std::size_t>(
        std::min<std::uint64_t>(end, std::uint64_t{s->pointerToRawData} + s->sizeOfRawData));
  }
  std::string text;
  for (std::size_t at = *start; at < end; ++at) {
    if (bytes_[at] == 0) return text;
    if (text.size() == kMaxExportName) break;
    text += static_cast<char>(bytes_[at]);
  }
  Refuse(std::string(what) + " has no end");
}

std::vector<std::string> PeImage::ExportNames() const {
  const DataDirectory dir = Directory(kDirExport);
  std::vector<std::string> names;
  if (dir.rva == 0 || dir.size == 0) return names;
  const auto header = BytesAt(dir.rva, 40, "the export directory");
  const std::uint32_t count = ReadU32(header, 24, "the export name count");
  const std::uint32_t table = ReadU32(header, 32, "the export name table");
  if (count == 0) return names;
  // This bounds the reservation and keeps count * 4 within 32 bits: 0x40000001 * 4 would wrap to 4
  // and pass the range check.
  if (count > bytes_.size() / 4) Refuse("the export name count is larger than the file");
  const auto pointers = BytesAt(table, count * 4, "the export name table");
  names.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    names.push_back(ReadCString(ReadU32(pointers, 4 * i, "an export name"), "an export name"));
  }
  return names;
}

}  // namespace qm::pefile
