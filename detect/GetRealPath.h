#pragma once

#include <string>

#include "platform/Machine.h"

namespace qm::detect {

// The long path of an existing file, each component named as stored on disk; a leading
// "%ProgramFiles%\" stands for the Program Files folder. Empty for a path that names no file,
// a folder, a network path (two backslashes in a row) or a pattern ("*", "?").
std::string GetRealPath(platform::Machine& machine, const std::string& path);

}  // namespace qm::detect
