#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"
#include "shortcuts/ShortcutChoice.h"

namespace qm::shortcuts {

// The Start Menu, Desktop and Quick Launch shortcuts, recorded for the uninstaller.
void CreateShortCut(platform::Machine& machine, SetupState& state, const ShortcutChoice& choice);

}  // namespace qm::shortcuts
