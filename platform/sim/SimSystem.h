#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"

namespace qm::platform::sim {

// The simulated system facilities; every figure is a setting the test controls.
class SimSystem : public System {
 public:
  SimSystem();

  MemoryStatus GetMemoryStatus() override { return memory_; }
  WindowsVersion GetVersion() override { return version_; }
  // Each reading moves the clock on by the tick step, as a real clock would move between two
  // readings; a test that wants it still sets the step to 0.
  std::uint32_t TickCount() override;
  std::string ProgramPath() override { return programPath_; }
  // Raises "Resource %s not found" for a name the test did not set.
  std::unique_ptr<Stream> OpenResource(const std::string& name) override;
  // %NAME% of a variable that is set is replaced (names without regard to case); others stay.
  std::string ExpandEnvironmentStrings(const std::string& text) override;
  std::string ThousandSeparator() override { return thousandSeparator_; }

  MemoryStatus& Memory() { return memory_; }
  // Total physical memory in KB, the figure the start-up checks.
  void SetTotalPhysicalKb(std::uint32_t kb) { memory_.totalPhys = kb * 1024u; }
  void SetVersion(const WindowsVersion& version) { version_ = version; }
  void SetTickCount(std::uint32_t tick) { tick_ = tick; }
  // Wraps around past 2^32 like GetTickCount.
  void AdvanceTicks(std::uint32_t ms) { tick_ += ms; }
  void SetTickStep(std::uint32_t ms) { tickStep_ = ms; }
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }
  void SetResource(const std::string& name, std::vector<std::uint8_t> bytes);
  void RemoveResource(const std::string& name);
  void SetEnvironment(const std::string& name, std::string value);
  void SetThousandSeparator(std::string separator) { thousandSeparator_ = std::move(separator); }

 private:
  MemoryStatus memory_;
  WindowsVersion version_;
  std::uint32_t tick_ = 1000;
  std::uint32_t tickStep_ = 1;
  std::string programPath_ = "C:\\Setup\\QuillmarkSetup.exe";
  std::map<std::string, std::vector<std::uint8_t>> resources_;  // upper-case names
  std::map<std::string, std::string> environment_;              // upper-case names
  std::string thousandSeparator_ = ",";
};

}  // namespace qm::platform::sim
