#pragma once

#include <filesystem>

namespace qm::platform::win32 {

// The file of the running program, in full (wide, so that any folder name survives). For
// qmpack.exe: a file of its own, because std::filesystem::path brings the C++ library's code
// conversions and with them every locale facet, some 500 KiB that no shipped program may carry.
std::filesystem::path RunningProgramFile();

}  // namespace qm::platform::win32
