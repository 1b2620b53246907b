#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Installs the archive's files and the program's settings.
void SetFiles(platform::Machine& machine, SetupState& state);

}  // namespace qm::install
