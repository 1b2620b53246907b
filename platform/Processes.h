#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::platform {

// A top-level window of another program; 0 is none.
using WindowId = std::uintptr_t;

struct ProcessEntry {
  std::uint32_t processId = 0;
  std::string exeFile;  // as the snapshot gives it: a bare name, or a full path on some systems
};

// Other programs' windows and processes, as far as the setup touches them. Failures are
// answers, never errors: the callers go on whatever another program does.
class Processes {
 public:
  virtual ~Processes() = default;
  // A top-level window of the class, whatever its title; 0 when there is none.
  virtual WindowId FindWindowByClass(const std::string& className) = 0;
  // Sends the system's close command (WM_SYSCOMMAND, SC_CLOSE) and waits until the window has
  // handled it, at most timeoutMs, and not at all for a window the system counts as hung. True
  // when the window handled it in time.
  virtual bool SendCloseCommand(WindowId window, std::uint32_t timeoutMs) = 0;
  // The process's visible top-level windows, whatever their class; none when it has none or
  // is gone.
  virtual std::vector<WindowId> WindowsOfProcess(std::uint32_t processId) = 0;
  // The running processes in the snapshot's order; none where the system offers no snapshot
  // or it cannot be taken.
  virtual std::vector<ProcessEntry> ProcessSnapshot() = 0;
  // Opens the process with all access rights and terminates it; false when either is refused.
  virtual bool TerminateProcess(std::uint32_t processId, std::uint32_t exitCode) = 0;
};

}  // namespace qm::platform
