#include "datafile/EntryHeader.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "base/Exception.h"

namespace qm::datafile {
namespace {

constexpr int kSectionOffset = 4;
constexpr int kIdentOffset = kSectionOffset + kNameSize;
constexpr int kSizeOffset = kIdentOffset + kNameSize;

}  // namespace

HeaderBytes PackHeader(const TEntryHeader& header) {
  HeaderBytes bytes{};
  platform::PutU32(bytes, 0, static_cast<std::uint32_t>(header.magic));
  std::copy(header.section.begin(), header.section.end(), bytes.begin() + kSectionOffset);
  std::copy(header.ident.begin(), header.ident.end(), bytes.begin() + kIdentOffset);
  platform::PutU32(bytes, kSizeOffset, static_cast<std::uint32_t>(header.size));
  return bytes;
}

TEntryHeader UnpackHeader(const HeaderBytes& bytes) {
  TEntryHeader header;
  header.magic = static_cast<std::int32_t>(platform::ReadU32(bytes, 0, "the record magic"));
  std::copy_n(bytes.begin() + kSectionOffset, kNameSize, header.section.begin());
  std::copy_n(bytes.begin() + kIdentOffset, kNameSize, header.ident.begin());
  header.size = static_cast<std::int32_t>(platform::ReadU32(bytes, kSizeOffset, "the record size"));
  return header;
}

std::string StoredName(const std::array<std::uint8_t, kNameSize>& field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

void CheckNameLength(std::string_view name) {
  if (name.size() > static_cast<std::size_t>(kNameSize)) {
    throw EInvalidOperation(
        FormatText("The record name \"%s\" is longer than 36 characters.", {std::string(name)}));
  }
}

std::array<std::uint8_t, kNameSize> NameField(std::string_view name) {
  CheckNameLength(name);
  std::array<std::uint8_t, kNameSize> field{};
  std::copy(name.begin(), name.end(), field.begin());
  return field;
}

void RefuseTooLarge(const std::string& ident, const std::string& fileName) {
  throw EStreamError(
      FormatText("Cannot write record \"%s\": \"%s\" would reach 2 GiB.", {ident, fileName}));
}

}  // namespace qm::datafile
