#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::uninstall {

// The arguments of a command line after the program's name: separated by blanks and tabs, a
// double quote begins or ends a part in which blanks belong to the argument, and the quotes
// themselves go. A backslash is an ordinary character: paths end in them, and no path holds a
// double quote.
std::vector<std::string> CommandLineArguments(std::string_view commandLine);

}  // namespace qm::uninstall
