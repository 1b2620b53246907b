#pragma once

#include <map>
#include <string>
#include <vector>

namespace qm::e2e {

// Reverses the driver's escaping of output values (\\ \r \n \t \xHH).
std::string UnescapeDriverText(const std::string& text);

// What one driver command printed: its "key=value" lines, values unescaped.
struct DriverStep {
  std::string command;
  std::map<std::string, std::string> values;

  // The value, or a test failure naming the command when it printed none.
  const std::string& operator[](const std::string& key) const;
};

// A driver run: its steps in order, the error line when a command failed, and the raw output
// for failure messages.
struct DriverRun {
  int exitCode = -1;
  std::vector<DriverStep> steps;
  std::string error;
  std::string output;
};

// Parses the output of "QmDriver script": "> COMMAND" starts a step, "key=value" lines belong
// to it, "error: MESSAGE" ends the run.
DriverRun ParseDriverOutput(int exitCode, const std::string& output);

}  // namespace qm::e2e
