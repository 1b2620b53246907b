#include "platform/win32/Win32Registry.h"
#include "tests/unit/platform/registry/RegistryUnderTest.h"

namespace qm::platform::test {

std::unique_ptr<RegistryApi> MakeRegistryUnderTest() {
  return std::make_unique<win32::Win32Registry>();
}

}  // namespace qm::platform::test
