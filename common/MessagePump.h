#pragma once

namespace qm {

// What a long step needs of the window to keep it alive: the window's pending messages handled
// where the step lets the user act, and whether the application is ending.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles the messages that are pending and returns.
  virtual void ProcessMessages() = 0;
  virtual bool Terminated() const = 0;
};

}  // namespace qm
