#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DetectionWindow.h"
#include "platform/sim/SimSystem.h"

namespace qm::detect::test {

// The wizard window as the detection sees it, writing down what the detection did to it, in
// order. A wait costs no time: the simulated clock moves on by the wait.
class FakeDetectionWindow : public DetectionWindow {
 public:
  explicit FakeDetectionWindow(platform::sim::SimSystem& system) : system_(system) {}

  // Runs at each ProcessMessages, before it is written down: what a user does there.
  std::function<void(int call)> whileProcessing;
  std::vector<std::string> log;
  int processed = 0;

  void ProcessMessages() override {
    ++processed;
    if (whileProcessing) whileProcessing(processed);
    log.push_back("messages");
  }
  void WaitForMessages(std::uint32_t ms) override {
    waits.push_back(ms);
    system_.AdvanceTicks(ms);
  }
  bool Terminated() const override { return false; }
  void ShowBusy() override { Note("busy"); }
  void HideBusy() override { Note("idle"); }
  void DisableButtons() override { Note("disable"); }
  void EnableButtons() override { Note("enable"); }
  void Close() override {
    closed = true;
    Note("close");
  }
  bool Closed() const override { return closed; }

  // The log with the message rounds left out.
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const std::string& entry : log) {
      if (entry != "messages") events.push_back(entry);
    }
    return events;
  }

  std::vector<std::uint32_t> waits;
  bool closed = false;

 private:
  void Note(const char* what) { log.emplace_back(what); }
  platform::sim::SimSystem& system_;
};

}  // namespace qm::detect::test
