#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Authorises the installed program in the Windows XP firewall's list, for the Outlook Express
// target on XP and later NT versions; an entry already there stays as it is, and a list that
// does not open or a write that fails leaves no entry and no message.
void SetXPFireWall(platform::Machine& machine, const SetupState& state);

}  // namespace qm::install
