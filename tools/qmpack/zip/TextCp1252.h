#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::qmpack {

// UTF-8 to Windows-1252; nothing when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot write.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

}  // namespace qm::qmpack
