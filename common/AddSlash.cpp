#include "common/AddSlash.h"

namespace qm {

void AddSlash(std::string& text) {
  if (!text.empty() && text.back() != '\\') text += '\\';
}

}  // namespace qm
