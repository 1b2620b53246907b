#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Processes.h"
#include "platform/sim/SimSystem.h"

namespace qm::platform::sim {

// Programs running on the simulated machine: processes in snapshot order, each with at most one
// top-level window that answers the close command as the test told it to.
class SimProcesses : public Processes {
 public:
  // How a program's window answers the close command.
  enum class OnClose {
    Close,   // the window goes away and the program ends
    Ignore,  // the command is handled and nothing happens
    Hang,    // the window no longer takes messages: the sender waits out its bound
  };
  struct CloseCommand {
    WindowId window = 0;
    std::uint32_t timeoutMs = 0;
  };
  struct Termination {
    std::uint32_t processId = 0;
    std::string exeFile;
    std::uint32_t exitCode = 0;
  };

  // A sender held by a hung window loses the bound's time on this clock.
  explicit SimProcesses(SimSystem& system) : system_(system) {}

  WindowId FindWindowByClass(const std::string& className) override;
  bool SendCloseCommand(WindowId window, std::uint32_t timeoutMs) override;
  std::vector<WindowId> WindowsOfProcess(std::uint32_t processId) override;
  std::vector<ProcessEntry> ProcessSnapshot() override;
  bool TerminateProcess(std::uint32_t processId, std::uint32_t exitCode) override;

  // Starts a program without a window, last in snapshot order; its process id.
  std::uint32_t StartProcess(const std::string& exeFile);
  // Starts a program with a top-level window of the class.
  std::uint32_t StartProgram(const std::string& exeFile, const std::string& windowClass,
                             OnClose onClose);
  // No snapshot functions, as on Windows NT 4.0.
  void SetSnapshotAvailable(bool available) { snapshotAvailable_ = available; }
  // OpenProcess with all access is refused for this process (another user's, a service).
  void SetProtected(std::uint32_t processId, bool isProtected);

  bool IsRunning(std::uint32_t processId) const;
  const std::vector<CloseCommand>& CloseCommands() const { return closeCommands_; }
  const std::vector<Termination>& Terminations() const { return terminations_; }
  // Snapshots taken so far.
  int SnapshotCount() const { return snapshots_; }

 private:
  struct Program {
    std::uint32_t processId = 0;
    std::string exeFile;
    std::string windowClass;  // empty: no window
    WindowId window = 0;
    OnClose onClose = OnClose::Close;
    bool isProtected = false;
  };
  Program* Find(std::uint32_t processId);
  const Program* Find(std::uint32_t processId) const;
  void End(std::uint32_t processId);

  SimSystem& system_;
  std::vector<Program> programs_;
  std::uint32_t nextProcessId_ = 1000;
  WindowId nextWindow_ = 0x10010;
  bool snapshotAvailable_ = true;
  int snapshots_ = 0;
  std::vector<CloseCommand> closeCommands_;
  std::vector<Termination> terminations_;
};

}  // namespace qm::platform::sim
