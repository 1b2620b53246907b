#pragma once

#include <string>
#include <string_view>

namespace qm::qmpack {

// The command line speaks UTF-8; the containers store Windows-1252. Raises UsageError naming a
// character that Windows-1252 cannot hold, or bytes that are not UTF-8.
std::string Utf8ToWindows1252(std::string_view utf8);
// Every Windows-1252 byte has a UTF-8 form (the five unassigned ones pass as C1 controls, as
// Windows converts them).
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace qm::qmpack
