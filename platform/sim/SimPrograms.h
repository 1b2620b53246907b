#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Programs.h"
#include "platform/sim/SimFileSystem.h"

namespace qm::platform::sim {

// The simulated machine's libraries and started programs. A library "loads" when its file is a
// PE image, and its exports are the ones that file lists. A started program runs as the test
// scripts it and is recorded with what it was given.
class SimPrograms : public Programs {
 public:
  struct LoadCall {
    std::string path;
    bool loaded = false;
  };
  struct StartCall {
    std::string program;
    std::string parameters;
    std::string currentFolder;  // the folder the program inherited
  };
  // How a started program behaves: it stays running for this many waits on it, then its
  // effect happens and it ends.
  struct Run {
    int waits = 0;
    std::function<void()> effect;
  };

  explicit SimPrograms(SimFileSystem& files) : files_(files) {}

  std::unique_ptr<Library> LoadLibrary(const std::string& path) override;
  std::string SystemFolder() override { return systemFolder_; }
  std::unique_ptr<StartedProgram> StartHidden(const std::string& program,
                                              const std::string& parameters) override;

  // The run of each start; nothing makes the start fail. Without a script a program whose file
  // exists starts and ends at once, and any other fails to start.
  std::function<std::optional<Run>(const StartCall&)> OnStart;

  const std::vector<LoadCall>& Loads() const { return loads_; }
  // Libraries loaded and not yet unloaded.
  int LoadedCount() const { return loadedCount_; }
  const std::vector<StartCall>& Starts() const { return starts_; }
  // Waits the setup made on started programs.
  int WaitCount() const { return waitCount_; }

 private:
  class SimLibrary;
  class SimStartedProgram;

  SimFileSystem& files_;
  std::string systemFolder_ = "C:\\windows\\system32";
  std::vector<LoadCall> loads_;
  int loadedCount_ = 0;
  std::vector<StartCall> starts_;
  int waitCount_ = 0;
};

}  // namespace qm::platform::sim
