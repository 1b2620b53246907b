#include "install/IsXP.h"

namespace qm::install {

namespace {
constexpr std::uint32_t kPlatformNt = 2;  // VER_PLATFORM_WIN32_NT
}  // namespace

bool IsXP(const platform::WindowsVersion& version) {
  return version.platformId == kPlatformNt &&
         (version.major > 5 || (version.major == 5 && version.minor > 0));
}

}  // namespace qm::install
