#include "datafile/EntryHeader.h"

#include <algorithm>

#include "platform/Exception.h"

namespace qm::datafile {
namespace {

constexpr int kSectionOffset = 4;
constexpr int kIdentOffset = kSectionOffset + kNameSize;
constexpr int kSizeOffset = kIdentOffset + kNameSize;

void PutInt32(HeaderBytes& bytes, int offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(const HeaderBytes& bytes, int offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

HeaderBytes PackHeader(const TEntryHeader& header) {
  HeaderBytes bytes{};
  PutInt32(bytes, 0, header.magic);
  std::copy(header.section.begin(), header.section.end(), bytes.begin() + kSectionOffset);
  std::copy(header.ident.begin(), header.ident.end(), bytes.begin() + kIdentOffset);
  PutInt32(bytes, kSizeOffset, header.size);
  return bytes;
}

TEntryHeader UnpackHeader(const HeaderBytes& bytes) {
  TEntryHeader header;
  header.magic = GetInt32(bytes, 0);
  std::copy_n(bytes.begin() + kSectionOffset, kNameSize, header.section.begin());
  std::copy_n(bytes.begin() + kIdentOffset, kNameSize, header.ident.begin());
  header.size = GetInt32(bytes, kSizeOffset);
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

}  // namespace qm::datafile
