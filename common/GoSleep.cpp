#include "common/GoSleep.h"

namespace qm {

void GoSleep(platform::System& system, MessagePump& pump, std::uint32_t ms) {
  const std::uint32_t start = system.TickCount();
  // Unsigned subtraction: a tick count that wraps around neither ends nor lengthens the wait.
  while (!(ms < system.TickCount() - start)) {
    pump.ProcessMessages();
    // Asleep until the next message or until one tick past the end: a loop that only polled
    // would burn a whole core for the length of the wait.
    const std::uint32_t elapsed = system.TickCount() - start;
    if (ms < elapsed) return;
    const std::uint32_t left = ms - elapsed;
    // 0xFFFFFFFF would mean "for ever" to the system's wait.
    pump.WaitForMessages(left < 0xFFFFFFFEu ? left + 1 : 0xFFFFFFFEu);
  }
}

}  // namespace qm
