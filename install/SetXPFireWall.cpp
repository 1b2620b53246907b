#include "install/SetXPFireWall.h"

namespace qm::install {

void SetXPFireWall(platform::Machine&, const SetupState&) {}

}  // namespace qm::install
