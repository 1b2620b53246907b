#include "common/GoSleep.h"

namespace qm {

void GoSleep(platform::System& system, MessagePump& pump, std::uint32_t ms) {
  const std::uint32_t start = system.TickCount();
  // Unsigned subtraction: a tick count that wraps around neither ends nor lengthens the wait.
  while (!(ms < system.TickCount() - start)) pump.ProcessMessages();
}

}  // namespace qm
