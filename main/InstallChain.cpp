#include "main/MainForm.h"

namespace qm::wizard {

void TMainForm::SetFiles() {
  // The press moves the wizard on to the Thank You page while the chain goes on.
  NextPB.Click();
}

void TMainForm::RegisterApp() {}

void TMainForm::CreateShortCut() {}

void TMainForm::CreateProgShortCut() {}

void TMainForm::SetXPFireWall() {}

}  // namespace qm::wizard
