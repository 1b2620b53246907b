#include "platform/host/HostFileSystem.h"
#include "platform/sim/SimFileSystem.h"
#include "tests/unit/platform/files/TestBackends.h"

namespace qm::testing {

std::vector<FilesBackend> Backends() {
  return {
      {"Sim", true, [] { return std::make_unique<platform::sim::SimFileSystem>(); }},
      {"Host", false, [] { return std::make_unique<platform::host::HostFileSystem>(); }},
  };
}

}  // namespace qm::testing
