#include "platform/sim/SimRegistry.h"
#include "tests/unit/platform/registry/RegistryUnderTest.h"

namespace qm::platform::test {

std::unique_ptr<RegistryApi> MakeRegistryUnderTest() {
  return std::make_unique<sim::SimRegistry>();
}

}  // namespace qm::platform::test
