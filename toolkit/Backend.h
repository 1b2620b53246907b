#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/Types.h"

namespace qm::toolkit {

// Renders controls and runs the message loop; one for Win32, one headless.
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the window of the form and of all its controls (parents first), centred on the
  // desktop, and shows it.
  virtual void ShowForm(Form& form) = 0;
  virtual void HideForm(Form& form) = 0;
  virtual void PostMessage(Form& form, const Message& message) = 0;
  // Handles what is pending (posted messages, a user's input) and returns.
  virtual void ProcessMessages() = 0;
  // Sleeps until a message or a user's input is waiting, or for at most ms milliseconds;
  // handles nothing.
  virtual void WaitForMessages(std::uint32_t ms) = 0;
  // Waits for and handles messages until the form is closed or the application terminates.
  virtual void RunLoop(Form& form) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // The form is going away: drop anything still queued for it.
  virtual void ForgetForm(Form& /*form*/) {}
};

}  // namespace qm::toolkit
