#pragma once

#include <memory>

#include "platform/FileSystem.h"
#include "platform/Shell.h"

namespace qm::shelllinker::test {

// The shell and the disks the contract suite runs against; the build picks the source that
// makes them: the simulated machine natively, the real shell under Wine.
class MachineUnderTest {
 public:
  virtual ~MachineUnderTest() = default;
  virtual platform::Shell& Shell() = 0;
  virtual platform::FileSystem& Files() = 0;
};

std::unique_ptr<MachineUnderTest> MakeMachineUnderTest();

}  // namespace qm::shelllinker::test
