/*
 * Runs the main form's message loop and turns exceptions that escape event handlers into an error
 * box.
 */
#include "toolkit/Application.h"

#include "toolkit/Form.h"

namespace qm::toolkit {

namespace {

constexpr const char* kUnknownErrorText = "An unexpected error occurred.";

// Swallows its own failures, so Dispatch can call it from a catch block without a second exception
// escaping.
void ShowErrorBox(platform::Shell& shell, const char* text) {
  try {
    shell.MessageBox(text, platform::MessageKind::Error, platform::MessageButtons::Ok);
  } catch (...) {
    // The box itself failed: there is nobody left to tell.
  }
}

}  // namespace

void Application::Run(Form& mainForm) {
  // The window is destroyed however the loop ends.
  struct DestroyOnExit {
    Form& form;
    ~DestroyOnExit() { form.Destroy(); }
  } destroyOnExit{mainForm};
  mainForm.Show();
  // The form may already be closed, or Terminate called, by the time Show returns; the loop is
  // then skipped and the form destroyed at once.
  if (!mainForm.Closed() && !terminated_) backend_.RunLoop(mainForm);
}

void Application::SetScreenCursor(Cursor cursor) {
  cursor_ = cursor;
  backend_.SetCursor(cursor);
}

void Application::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowErrorBox(shell_, kUnknownErrorText);
  }
}

void Application::ShowException(const std::exception& error) { ShowErrorBox(shell_, error.what()); }

int Application::MessageDlg(const std::string& text, platform::MessageKind kind,
                            platform::MessageButtons buttons) {
  return shell_.MessageBox(text, kind, buttons);
}

}  // namespace qm::toolkit
