#pragma once

#include <cstdint>
#include <string>

namespace qm::platform {

enum class StarterWait {
  Ended,      // the starting process has ended
  Running,    // it still ran when the wait ran out
  NoStarter,  // the argument names no handle to wait on: the program was not started so
};

// What a program needs to have its own file removed: a running program's file cannot be
// deleted, so it hands over to a copy of itself that waits for it to end, and the copy, which
// cannot delete itself either, has its file removed when Windows next starts.
class SelfRemoval {
 public:
  virtual ~SelfRemoval() = default;
  // Starts the program with a first argument that names a handle on this process, which the
  // program inherits, followed by `arguments` (a command line's text), in `currentFolder`. The
  // handle, unlike a process id, cannot come to stand for another process once this one has
  // ended. False when the program does not start.
  virtual bool StartSuccessor(const std::string& program, const std::string& arguments,
                              const std::string& currentFolder) = 0;
  // In a program that StartSuccessor started, given that first argument: waits at most timeoutMs
  // for the process that started it to end.
  virtual StarterWait WaitForStarter(const std::string& handleArgument,
                                     std::uint32_t timeoutMs) = 0;
  // Has the file, or the folder when it is empty by then, deleted when Windows next starts
  // (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT); false when the system refuses, as it does for a
  // user who may not write the machine's part of the registry.
  virtual bool DeleteAtRestart(const std::string& path) = 0;
};

}  // namespace qm::platform
