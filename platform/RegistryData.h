#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryApi.h"

namespace qm::platform {

// The raw bytes of registry values, as the registry object stores and reads them.

// A string value's bytes: the text and its terminating zero.
std::vector<std::uint8_t> EncodeRegString(const std::string& text);
// The text of string bytes: up to the first zero, or all of them when none ends it.
std::string DecodeRegString(const std::vector<std::uint8_t>& data);
// A 32-bit number, little-endian.
std::vector<std::uint8_t> EncodeRegDword(std::uint32_t number);
// Empty unless the value holds exactly four bytes.
std::optional<std::uint32_t> DecodeRegDword(const std::vector<std::uint8_t>& data);
// REG_SZ and REG_EXPAND_SZ, the types a string read accepts.
bool IsRegStringType(std::uint32_t type);

}  // namespace qm::platform
