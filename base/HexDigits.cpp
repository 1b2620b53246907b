#include "base/HexDigits.h"

#include <algorithm>

namespace qm::platform {

std::string HexDigits(std::uint32_t value, int minimumDigits, HexLetters letters) {
  const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text += digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(text.size()) < minimumDigits) text.resize(minimumDigits, '0');
  std::reverse(text.begin(), text.end());
  return text;
}

}  // namespace qm::platform
