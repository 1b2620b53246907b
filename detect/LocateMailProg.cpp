#include "detect/LocateMailProg.h"

namespace qm::detect {

void LocateMailProg(platform::Machine&, SetupState&, const TMailClients&) {}

}  // namespace qm::detect
