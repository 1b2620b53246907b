#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/InstallWindow.h"
#include "platform/sim/SimMachine.h"

namespace qm::install {

// The window as the installation sees it, over the simulated machine: it records what the
// installation shows, saves a fixed licence document, and runs a test's hook with each batch of
// messages.
class TestWindow : public InstallWindow {
 public:
  explicit TestWindow(platform::sim::SimMachine& sim) : sim_(sim) {}

  struct Position {
    int position;
    std::uint32_t tick;  // the simulated tick count when it was shown
  };

  void ProcessMessages() override {
    ++processed;
    if (onProcess) onProcess();
  }
  // Nothing can arrive meanwhile: the time passes at once.
  void WaitForMessages(std::uint32_t ms) override {
    ++waits;
    sim_.system.AdvanceTicks(ms);
  }
  bool Terminated() const override { return terminated; }
  void SetProgressMax(int value) override { max = value; }
  void SetProgressPosition(int position) override {
    positions.push_back({position, sim_.system.TickCount()});
  }
  void SaveLicense(const std::string& path) override {
    savedLicenses.push_back(path);
    if (onSaveLicense) onSaveLicense();
    sim_.WriteFile(path, std::vector<std::uint8_t>(kLicense, kLicense + sizeof kLicense - 1));
  }

  static constexpr char kLicense[] = "{\\rtf1\\ansi Licence.\\par}";

  int processed = 0;
  int waits = 0;
  bool terminated = false;
  int max = 0;
  std::vector<Position> positions;
  std::vector<std::string> savedLicenses;
  std::function<void()> onProcess;
  // Runs before the licence is written; it may throw, as a failing save does.
  std::function<void()> onSaveLicense;

 private:
  platform::sim::SimMachine& sim_;
};

}  // namespace qm::install
