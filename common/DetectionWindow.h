#pragma once

#include "common/MessagePump.h"

namespace qm {

// What the mail program detection needs of the wizard window: its messages, the busy
// indication of the Welcome page, the Next and Exit buttons, and closing the window.
class DetectionWindow : public MessagePump {
 public:
  // The find-file animation shown and playing, and the "Please wait" label shown.
  virtual void ShowBusy() = 0;
  // Both hidden, the animation stopped.
  virtual void HideBusy() = 0;
  // Next and Exit disabled while the machine is searched.
  virtual void DisableButtons() = 0;
  // The mail program is known: Exit enabled, and Next as the page shown allows.
  virtual void EnableButtons() = 0;
  // Closing the window ends the program.
  virtual void Close() = 0;
  // The window was closed (by the detection, or by the user while messages were handled).
  virtual bool Closed() const = 0;
};

}  // namespace qm
