#pragma once

#include <filesystem>

namespace qm::platform::win32 {

// The file of the running program, in full (wide, so that any folder name survives).
std::filesystem::path RunningProgramFile();

}  // namespace qm::platform::win32
