#pragma once

#include <cstdint>

#include "common/MessagePump.h"
#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::detect {

// How long the close command may hold the setup: the time Windows itself gives a program to
// close at log-off before it offers to end it (WaitToKillAppTimeout, 20 s by default). A mail
// program asking its user about an unsent message is answered within it; one that takes
// messages but never returns from the command no longer holds the setup for ever. A window the
// system counts as hung (no messages taken for 5 s) is not waited for at all.
inline constexpr std::uint32_t kCloseCommandTimeoutMs = 20000;

// The wait between the close command and the process walk.
inline constexpr std::uint32_t kCloseWaitMs = 3000;

// Closes a running target mail program: its main window is sent the close command, and after
// the wait the first process of its executable name, if still there, is terminated. Sets
// MailProgClosed when the window was found. Fails quietly: nothing another program does stops
// the detection.
void KillOEProcess(platform::Machine& machine, SetupState& state, MessagePump& pump);

}  // namespace qm::detect
