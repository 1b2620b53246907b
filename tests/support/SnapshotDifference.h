#pragma once

#include <string>
#include <vector>

namespace qm::test {

// The lines only one of two sorted snapshots holds: "- LINE" gone since `before`, then
// "+ LINE" new in `after`.
std::vector<std::string> SnapshotDifference(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after);

}  // namespace qm::test
