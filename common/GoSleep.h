#pragma once

#include <cstdint>

#include "common/MessagePump.h"
#include "platform/System.h"

namespace qm {

// Waits a little more than `ms` milliseconds by the system's tick count (wrap-around included)
// while the window's messages are handled as they come. Between messages the thread sleeps.
void GoSleep(platform::System& system, MessagePump& pump, std::uint32_t ms);

}  // namespace qm
