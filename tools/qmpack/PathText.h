#pragma once

#include <filesystem>
#include <string>

namespace qm::qmpack {

// A path as the UTF-8 text that messages show and arguments give.
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The path that a UTF-8 text names.
inline std::filesystem::path TextPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace qm::qmpack
