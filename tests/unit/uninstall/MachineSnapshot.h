#pragma once

#include <string>
#include <vector>

#include "platform/sim/SimMachine.h"

namespace qm::uninstall::test {

// Everything on the simulated machine's drives and in its registry, one line per folder, file
// (with its size and a digest of its bytes), key and value (with its type and data), sorted, so
// that a test can tell what an installation left behind.
std::vector<std::string> Snapshot(platform::sim::SimMachine& sim);

// The lines only one of the two snapshots has, each marked "+" (only in `after`) or "-".
std::vector<std::string> Difference(const std::vector<std::string>& before,
                                    const std::vector<std::string>& after);

}  // namespace qm::uninstall::test
