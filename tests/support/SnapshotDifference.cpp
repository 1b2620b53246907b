#include "tests/support/SnapshotDifference.h"

#include <algorithm>
#include <iterator>

namespace qm::test {

std::vector<std::string> SnapshotDifference(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after) {
  std::vector<std::string> gone;
  std::vector<std::string> added;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  std::vector<std::string> lines;
  for (const std::string& line : gone) lines.push_back("- " + line);
  for (const std::string& line : added) lines.push_back("+ " + line);
  return lines;
}

}  // namespace qm::test
