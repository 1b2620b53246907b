#pragma once

#include <cstdint>

#include "common/MessagePump.h"
#include "toolkit/Application.h"

namespace qm::wizard {

// The application's message processing, handed to a routine that lets the window live while it
// works.
class ApplicationMessagePump : public MessagePump {
 public:
  explicit ApplicationMessagePump(toolkit::Application& application) : application_(application) {}

  void ProcessMessages() override { application_.ProcessMessages(); }
  void WaitForMessages(std::uint32_t ms) override { application_.WaitForMessages(ms); }
  bool Terminated() const override { return application_.Terminated(); }

 private:
  toolkit::Application& application_;
};

}  // namespace qm::wizard
