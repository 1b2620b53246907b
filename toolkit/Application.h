#pragma once

#include <exception>
#include <functional>

#include "platform/Shell.h"
#include "toolkit/Backend.h"
#include "toolkit/Types.h"

namespace qm::toolkit {

class Form;

// The application object: message loop, pending-message processing, the default error box.
class Application {
 public:
  Application(Backend& backend, platform::Shell& shell) : backend_(backend), shell_(shell) {}

  Backend& GetBackend() { return backend_; }
  platform::Shell& GetShell() { return shell_; }

  // Shows the main form and runs the loop until it is closed or Terminate is called.
  void Run(Form& mainForm);
  void ProcessMessages() { backend_.ProcessMessages(); }
  void WaitForMessages(std::uint32_t ms) { backend_.WaitForMessages(ms); }
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  Cursor ScreenCursor() const { return cursor_; }
  void SetScreenCursor(Cursor cursor);

  // Runs one event handler; an error that escapes it is shown in the default error box and
  // the action ends there. No exception crosses into the system.
  void Dispatch(const std::function<void()>& handler);
  void ShowException(const std::exception& error);

  // The toolkit's message boxes with their titles ("Warning", "Error", "Information",
  // "Confirm"); the id of the button pressed.
  int MessageDlg(const std::string& text, platform::MessageKind kind,
                 platform::MessageButtons buttons);

 private:
  Backend& backend_;
  platform::Shell& shell_;
  bool terminated_ = false;
  Cursor cursor_ = Cursor::Default;
};

}  // namespace qm::toolkit
