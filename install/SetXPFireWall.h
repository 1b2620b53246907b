#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Authorises the installed program in the Windows XP firewall.
void SetXPFireWall(platform::Machine& machine, const SetupState& state);

}  // namespace qm::install
