#pragma once

#include <string>
#include <vector>

#include "platform/sim/SimMachine.h"
#include "tests/support/SnapshotDifference.h"

namespace qm::uninstall::test {

// Everything on the simulated machine's drives and in its registry, one line per folder, file
// (with its size and a digest of its bytes), key and value (with its type and data), sorted, so
// that a test can tell what an installation left behind.
std::vector<std::string> Snapshot(platform::sim::SimMachine& sim);

using qm::test::SnapshotDifference;

}  // namespace qm::uninstall::test
