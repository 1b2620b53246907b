#pragma once

#include <cstdint>
#include <string_view>

namespace qm::datafile {

// Upper case of one Windows-1252 character as a Western European locale folds it: ASCII letters
// and the accented letters; every other byte stands for itself. The same on every back end, so a
// package matches the same way wherever it is read.
std::uint8_t FoldCase(std::uint8_t c);

// Equal texts when case is ignored in that way.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qm::datafile
