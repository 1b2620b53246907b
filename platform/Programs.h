#pragma once

#include <memory>
#include <string>

namespace qm::platform {

// A library loaded into the setup's own process; it is unloaded when destroyed.
class Library {
 public:
  virtual ~Library() = default;
  virtual bool HasExport(const std::string& name) = 0;
};

// A program started by this process; the handle on it is let go when destroyed, which leaves the
// program running.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
  // Asks the process itself, not its exit code: a program may end with code 259 (STILL_ACTIVE).
  virtual bool Running() = 0;
  // Blocks until the program ends or a message arrives for this thread's windows.
  virtual void WaitForEndOrMessage() = 0;
};

// Loading libraries and starting programs, each by its full path: a bare name would be looked
// for where a stranger can plant a file of that name (the setup's own download folder, the
// current folder).
class Programs {
 public:
  virtual ~Programs() = default;
  // The library loaded with its own folder first in the search for what it imports; nothing,
  // and no box of the system's, when it does not load.
  virtual std::unique_ptr<Library> LoadLibrary(const std::string& path) = 0;
  // The system folder (GetSystemDirectory), without a trailing backslash.
  virtual std::string SystemFolder() = 0;
  // Starts the program through the shell with no window shown; it inherits the current folder.
  // Nothing when it cannot be started.
  virtual std::unique_ptr<StartedProgram> StartHidden(const std::string& program,
                                                      const std::string& parameters) = 0;
};

}  // namespace qm::platform
