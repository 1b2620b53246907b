#include "platform/host/AvailableCores.h"

#include <sched.h>

#include <thread>

namespace qm::platform::host {

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // More processors than a cpu_set_t holds: the machine's count serves.
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace qm::platform::host
