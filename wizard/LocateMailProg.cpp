#include "detect/LocateMailProg.h"
#include "wizard/MainForm.h"

namespace qm::wizard {

void TMainForm::LocateMailProg(toolkit::Message&) {
  // Only after a successful start: the detection needs the client list.
  if (!MailClients) return;
  detect::LocateMailProg(machine_, State, *MailClients);
}

}  // namespace qm::wizard
