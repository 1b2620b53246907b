#include "shortcuts/Tokens.h"

#include <algorithm>

namespace qm::shortcuts {

std::string GetToken(const std::string& text, const std::string& separator, std::size_t field) {
  if (field == 0 || text.empty()) return std::string();
  std::size_t start = 0;
  for (std::size_t n = 1;; ++n) {
    const std::size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
    if (n == field) return text.substr(start, end == std::string::npos ? end : end - start);
    if (end == std::string::npos) return std::string();
    start = end + separator.size();
  }
}

std::size_t Occurs(const std::string& sub, const std::string& text) {
  if (sub.size() != 1) return 0;
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), sub[0]));
}

}  // namespace qm::shortcuts
