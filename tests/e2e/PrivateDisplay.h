#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace qm::e2e {

// An X display of this test's own (Xvfb, 1024 x 768, 24 bits), set as DISPLAY for the programs
// the test starts while it lives. Scenarios that keep screenshots need it: on a display shared
// by tests running in parallel, every wizard is centred at the same place and a capture of the
// screen shows whichever window is on top, often another test's. Throws when no Xvfb starts.
class PrivateDisplay {
 public:
  PrivateDisplay();
  // Stops the server politely, so it removes its lock file and socket.
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace qm::e2e
