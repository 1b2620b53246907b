#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::datafile {

// The text of a string list: every line followed by CR LF, the last one too, no zero byte. The
// records "Short" and "StartProg" hold one, and so does the uninstaller's list of the files it
// removes.
std::string JoinLines(const std::vector<std::string>& lines);

// The lines of such a text, as a string list takes a text: a line ends at CR LF, at a CR or LF
// alone, or at the end of the text; an empty line in the middle is kept, a last line end adds no
// empty line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace qm::datafile
