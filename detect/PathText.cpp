#include "detect/PathText.h"

namespace qm::detect {

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string FileNamePart(const std::string& path) {
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? path : path.substr(end + 1);
}

std::string FolderWithSlash(const std::string& path) {
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string FolderPart(const std::string& path) {
  std::size_t end = path.find_last_of("\\:");
  if (end == std::string::npos) return std::string();
  ++end;
  if (end > 1 && path[end - 1] == '\\' && path[end - 2] != '\\' && path[end - 2] != ':') --end;
  return path.substr(0, end);
}

std::string DrivePart(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

}  // namespace qm::detect
