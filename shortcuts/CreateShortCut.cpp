#include "shortcuts/CreateShortCut.h"

namespace qm::shortcuts {

void CreateShortCut(platform::Machine&, SetupState&, const ShortcutChoice&) {}

}  // namespace qm::shortcuts
