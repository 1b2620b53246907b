#pragma once

namespace qm::platform::win32 {

// The processors the running program may use (its affinity), at least one. A file of its own, so
// that only the tools that ask for it import GetProcessAffinityMask.
unsigned AvailableCores();

}  // namespace qm::platform::win32
