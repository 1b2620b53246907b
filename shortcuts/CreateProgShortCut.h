#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::shortcuts {

// The program group, with a shortcut for each file a user may open.
void CreateProgShortCut(platform::Machine& machine, SetupState& state);

}  // namespace qm::shortcuts
