#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::pefile {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint16_t kFileExecutableImage = 0x0002;
constexpr std::uint16_t kFileDll = 0x2000;

constexpr int kDirExport = 0;
constexpr int kDirImport = 1;
constexpr int kDirResource = 2;
constexpr int kDirSecurity = 4;  // a file offset, not an RVA
constexpr int kDirBaseReloc = 5;
constexpr int kDirDebug = 6;

constexpr std::uint32_t kScnInitializedData = 0x00000040;

constexpr std::size_t kSectionHeaderSize = 40;

struct SectionHeader {
  std::string name;  // up to 8 characters, zero bytes removed
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
  std::uint32_t characteristics = 0;
  std::size_t headerOffset = 0;  // where this header lies in the file
};

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

// A parsed PE file (PE32 or PE32+). Holds its bytes; every offset and size read from them has
// been checked against the file, so the accessors cannot read outside it. Garbage is refused with
// qm::Exception naming the cause.
class PeImage {
 public:
  explicit PeImage(std::vector<std::uint8_t> bytes);
  // The image of a file of fileSize bytes from its first bytes alone (the headers, at least):
  // every check against the file is made as for the whole file, and BytesAt serves what head
  // holds, refusing the rest. For a program too large to read whole.
  PeImage(std::vector<std::uint8_t> head, std::uint64_t fileSize);

  // The bytes held: the whole file, or its head.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::uint64_t FileSize() const { return fileSize_; }

  std::uint16_t Machine() const { return machine_; }
  std::uint16_t Characteristics() const { return characteristics_; }
  bool IsPe32Plus() const { return magic_ == kMagicPe32Plus; }
  bool IsDll() const { return (characteristics_ & kFileDll) != 0; }
  std::uint32_t PointerToSymbolTable() const { return pointerToSymbolTable_; }
  std::uint32_t SectionAlignment() const { return sectionAlignment_; }
  std::uint32_t FileAlignment() const { return fileAlignment_; }
  std::uint32_t SizeOfImage() const { return sizeOfImage_; }
  std::uint32_t SizeOfHeaders() const { return sizeOfHeaders_; }
  std::uint32_t SizeOfInitializedData() const { return sizeOfInitializedData_; }
  std::uint32_t CheckSum() const { return checkSum_; }

  const std::vector<SectionHeader>& Sections() const { return sections_; }
  std::size_t DirectoryCount() const { return directories_.size(); }
  // An absent directory (index past NumberOfRvaAndSizes) reads as zero.
  DataDirectory Directory(std::size_t index) const;

  // Offsets of header fields, for a writer that patches them.
  std::size_t CheckSumOffset() const { return optionalOffset_ + 64; }
  std::size_t SizeOfInitializedDataOffset() const { return optionalOffset_ + 8; }
  std::size_t SizeOfImageOffset() const { return optionalOffset_ + 56; }
  std::size_t DirectoryOffset(std::size_t index) const { return directoriesOffset_ + 8 * index; }

  // The section whose virtual range holds rva, if any.
  const SectionHeader* SectionAt(std::uint32_t rva) const;
  // The file offset of [rva, rva + size) when the whole range is backed by file bytes of one
  // section (or of the headers), whether or not they are held.
  std::optional<std::size_t> RvaToOffset(std::uint32_t rva, std::uint32_t size) const;
  // The bytes of [rva, rva + size); raises, naming what, when they are not in the file.
  std::span<const std::uint8_t> BytesAt(std::uint32_t rva, std::uint32_t size,
                                        const char* what) const;

  // The names that the export directory lists, in its order; empty without exports.
  std::vector<std::string> ExportNames() const;

 private:
  std::string ReadCString(std::uint32_t rva, const char* what) const;

  void Parse();

  std::vector<std::uint8_t> bytes_;
  std::uint64_t fileSize_ = 0;
  std::size_t optionalOffset_ = 0;
  std::size_t directoriesOffset_ = 0;
  std::uint16_t machine_ = 0;
  std::uint16_t characteristics_ = 0;
  std::uint16_t magic_ = 0;
  std::uint32_t pointerToSymbolTable_ = 0;
  std::uint32_t sectionAlignment_ = 0;
  std::uint32_t fileAlignment_ = 0;
  std::uint32_t sizeOfImage_ = 0;
  std::uint32_t sizeOfHeaders_ = 0;
  std::uint32_t sizeOfInitializedData_ = 0;
  std::uint32_t checkSum_ = 0;
  std::vector<DataDirectory> directories_;
  std::vector<SectionHeader> sections_;
};

}  // namespace qm::pefile
