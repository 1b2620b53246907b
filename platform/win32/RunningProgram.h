#pragma once

#include <filesystem>
#include <string>

namespace qm::platform::win32 {

// The file of the running program, in full (wide, so that any folder name survives).
std::filesystem::path RunningProgramFile();
// The same in the ANSI code page, as the ANSI file functions take it; empty when it cannot be had.
std::string RunningProgramPath();

}  // namespace qm::platform::win32
