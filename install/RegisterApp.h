#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Lists the application among the installed programs.
void RegisterApp(platform::Machine& machine, const SetupState& state);

}  // namespace qm::install
