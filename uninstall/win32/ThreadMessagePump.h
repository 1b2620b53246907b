#pragma once

#include "common/MessagePump.h"

namespace qm::uninstall::win32 {

// The messages of the uninstaller's one thread, which has no window of its own: handled while
// it waits, so that the system's boxes and a started program's requests are answered.
class ThreadMessagePump : public MessagePump {
 public:
  void ProcessMessages() override;
  void WaitForMessages(std::uint32_t ms) override;
  bool Terminated() const override { return terminated_; }

 private:
  bool terminated_ = false;
};

}  // namespace qm::uninstall::win32
