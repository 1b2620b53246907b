#include "shortcuts/CreateProgShortCut.h"

namespace qm::shortcuts {

void CreateProgShortCut(platform::Machine&, SetupState&) {}

}  // namespace qm::shortcuts
