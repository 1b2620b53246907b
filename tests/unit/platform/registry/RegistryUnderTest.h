#pragma once

#include <memory>

#include "platform/RegistryApi.h"

namespace qm::platform::test {

// The registry the contract suite runs against; the build picks the source that makes it.
std::unique_ptr<RegistryApi> MakeRegistryUnderTest();

}  // namespace qm::platform::test
