#pragma once

#include <cstddef>
#include <string>

namespace qm::shortcuts {

// Field `field` (counted from 1) of the text cut at each separator; the last field needs no
// separator after it. Empty when the text has fewer fields, for field 0 and for an empty text.
// An empty separator leaves the whole text as its one field. Texts of any length.
std::string GetToken(const std::string& text, const std::string& separator, std::size_t field);

// How many characters of the text equal `sub`; a `sub` that is not one character never matches.
std::size_t Occurs(const std::string& sub, const std::string& text);

}  // namespace qm::shortcuts
