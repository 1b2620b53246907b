#include "wizard/MainForm.h"

#include <exception>

namespace qm::wizard {

TMainForm::TMainForm(toolkit::Application& application, platform::Machine& machine)
    : Form(application, "MainForm"), machine_(machine) {
  try {
    CreateLayout();
    FormCreate();
  } catch (const std::exception& error) {
    // An error no step handles ends the start like a failed check, with its own message:
    // the wizard must never go on to the mail detection without a client list.
    App().ShowException(error);
    App().Terminate();
  }
}

TMainForm::~TMainForm() { Destroy(); }

void RunMainForm(toolkit::Application& application, TMainForm& form) {
  if (application.Terminated()) {
    form.Destroy();
    return;
  }
  application.Run(form);
}

}  // namespace qm::wizard
