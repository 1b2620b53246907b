#include "install/RegisterApp.h"

namespace qm::install {

void RegisterApp(platform::Machine&, const SetupState&) {}

}  // namespace qm::install
