#include "platform/RegistryData.h"

#include <algorithm>

namespace qm::platform {

std::vector<std::uint8_t> EncodeRegString(const std::string& text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

std::string DecodeRegString(const std::vector<std::uint8_t>& data) {
  auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
  return std::string(data.begin(), end);
}

std::vector<std::uint8_t> EncodeRegDword(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
          static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

std::optional<std::uint32_t> DecodeRegDword(const std::vector<std::uint8_t>& data) {
  if (data.size() != 4) return std::nullopt;
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

bool IsRegStringType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

}  // namespace qm::platform
