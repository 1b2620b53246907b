#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/TDataFile.h"

namespace qm::datafile {

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

// The plain (unscrambled) 80 bytes of a header, integers little-endian.
HeaderBytes PackHeader(const TEntryHeader& header);
TEntryHeader UnpackHeader(const HeaderBytes& bytes);

// A name field's text: its characters up to the first zero byte, or all 36.
std::string StoredName(const std::array<std::uint8_t, kNameSize>& field);
// The field for a name, zero-filled after it; raises EInvalidOperation for a name over 36.
std::array<std::uint8_t, kNameSize> NameField(std::string_view name);
// Raises EInvalidOperation for a name over 36 characters, which no field can hold.
void CheckNameLength(std::string_view name);

// Positions and sizes in the format are 32-bit signed: a container stays below 2 GiB.
inline constexpr std::int64_t kFileLimit = std::int64_t{1} << 31;
// Raises the error of a record that would take the container to 2 GiB.
[[noreturn]] void RefuseTooLarge(const std::string& ident, const std::string& fileName);

}  // namespace qm::datafile
