#pragma once

#include "common/SetupState.h"
#include "detect/MailClients.h"
#include "platform/Machine.h"

namespace qm::detect {

// Finds the target mail program when the wizard is first shown.
void LocateMailProg(platform::Machine& machine, SetupState& state, const TMailClients& clients);

}  // namespace qm::detect
