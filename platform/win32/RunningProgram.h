#pragma once

#include <string>

namespace qm::platform::win32 {

// The file of the running program in the ANSI code page, as the ANSI file functions take it;
// empty when it cannot be had. The wide one, for qmpack.exe, is RunningProgramFile.h's.
std::string RunningProgramPath();

}  // namespace qm::platform::win32
