#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qm::detect {

// The roots ("C:\") of the fixed drives, A to Z; removable, network, CD and RAM drives are left
// out.
std::vector<std::string> GetFixedDrives(platform::FileSystem& files);

}  // namespace qm::detect
