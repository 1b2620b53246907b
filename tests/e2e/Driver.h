#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/e2e/DriverOutput.h"
#include "tests/wine/WinePrefix.h"

namespace qm::e2e {

// The commands of one driver run, one a line; each word is quoted and escaped so any text
// (blanks, "\r\n", bytes above 127) reaches the driver unchanged.
class DriverScript {
 public:
  // Appends a command and returns the index of its step in the run's output.
  std::size_t Add(const std::vector<std::string>& words);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::size_t count_ = 0;
};

// Runs QmDriver.exe inside the prefix, beside the program under test, one script per call (a
// Wine start costs more than most commands).
class Driver {
 public:
  explicit Driver(winetest::WinePrefix& prefix);

  DriverRun Run(const DriverScript& script,
                std::chrono::milliseconds timeout = std::chrono::seconds(120));

 private:
  winetest::WinePrefix& prefix_;
  std::string exe_;
  int scripts_ = 0;
};

}  // namespace qm::e2e
