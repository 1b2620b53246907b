#pragma once

namespace qm::platform::host {

// The processors this process may run on (its affinity, as taskset or a container limits it),
// at least one.
unsigned AvailableCores();

}  // namespace qm::platform::host
