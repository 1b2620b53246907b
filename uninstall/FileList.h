#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"

namespace qm::uninstall {

// The names of the files the package's setup extracts, from the list qmpack put into this
// program (RT_RCDATA "QMFILES", a line list); nothing when the program carries no list.
std::optional<std::vector<std::string>> LoadFileList(platform::System& system);

}  // namespace qm::uninstall
