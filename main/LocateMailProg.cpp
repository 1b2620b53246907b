#include "main/MainForm.h"

namespace qm::wizard {

void TMainForm::LocateMailProg(toolkit::Message&) {}

}  // namespace qm::wizard
