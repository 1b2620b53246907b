#include "platform/sim/SimMachine.h"
#include "tests/unit/shelllinker/MachineUnderTest.h"

namespace qm::shelllinker::test {

namespace {

class SimMachineUnderTest : public MachineUnderTest {
 public:
  platform::Shell& Shell() override { return machine_.shell; }
  platform::FileSystem& Files() override { return machine_.files; }

 private:
  platform::sim::SimMachine machine_;
};

}  // namespace

std::unique_ptr<MachineUnderTest> MakeMachineUnderTest() {
  return std::make_unique<SimMachineUnderTest>();
}

}  // namespace qm::shelllinker::test
