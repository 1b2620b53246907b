#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::winetest {

// A registry value as read back from a prefix.
struct RegValue {
  enum class Type { String, ExpandString, MultiString, Dword, Binary, Other };
  Type type = Type::String;
  std::string text;                 // String, ExpandString, MultiString (zeros kept): ANSI,
                                    // without the final zero
  std::uint32_t dword = 0;          // Dword
  std::vector<std::uint8_t> bytes;  // Binary and Other: the raw data
  std::uint32_t rawType = 1;        // the registry type number (REG_SZ 1, REG_EXPAND_SZ 2, ...)
};

}  // namespace qm::winetest
