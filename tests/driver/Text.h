#pragma once

#include <string>
#include <vector>

namespace qm::driver {

// Output lines carry any byte: a backslash, control characters and bytes above 126 are written
// as \\, \r, \n, \t and \xHH, so one value always stays on one line.
std::string EscapeText(const std::string& text);

// Splits one script line into words. A word in double quotes may hold blanks and the escapes
// that EscapeText writes; a bare word is taken as it stands, so Windows paths need no quoting.
// Throws qm::Exception on an unterminated quote or a bad escape.
std::vector<std::string> SplitWords(const std::string& line);

// A decimal count of milliseconds; throws qm::Exception naming what it is for.
unsigned ParseMilliseconds(const std::string& text, const char* what);

}  // namespace qm::driver
