#pragma once

#include "common/MessagePump.h"
#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::shortcuts {

// The program group "Velko\Quillmark" in the user's Programs folder, with a shortcut for each
// file of the destination folder that a user may open, recorded for the uninstaller. The
// window's messages are handled while the folder is listed.
void CreateProgShortCut(platform::Machine& machine, SetupState& state, MessagePump& pump);

}  // namespace qm::shortcuts
