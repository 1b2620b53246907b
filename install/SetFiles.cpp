#include "install/SetFiles.h"

namespace qm::install {

void SetFiles(platform::Machine&, SetupState&) {}

}  // namespace qm::install
