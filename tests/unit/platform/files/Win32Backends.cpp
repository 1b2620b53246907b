#include "platform/win32/Win32FileSystem.h"
#include "tests/unit/platform/files/TestBackends.h"

namespace qm::testing {

std::vector<FilesBackend> Backends() {
  return {
      {"Win32", true, [] { return std::make_unique<platform::win32::Win32FileSystem>(); }},
  };
}

}  // namespace qm::testing
