#pragma once

#include <cstdint>

namespace qm {

// What a long step needs of the window to keep it alive: the window's pending messages handled
// where the step lets the user act, a wait that sleeps until a message comes, and whether the
// application is ending.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles the messages that are pending and returns.
  virtual void ProcessMessages() = 0;
  // Returns once a message is waiting to be handled or after at most ms milliseconds; handles
  // nothing itself.
  virtual void WaitForMessages(std::uint32_t ms) = 0;
  virtual bool Terminated() const = 0;
};

}  // namespace qm
