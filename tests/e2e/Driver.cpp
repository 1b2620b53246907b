#include "tests/e2e/Driver.h"

namespace qm::e2e {

namespace {

std::string Quote(const std::string& word) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::size_t DriverScript::Add(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += Quote(word);
  }
  text_ += line + "\r\n";
  return count_++;
}

Driver::Driver(winetest::WinePrefix& prefix)
    : prefix_(prefix),
      exe_(prefix.CopyIn(winetest::Win32Program("QmDriver.exe"), "C:\\qm\\QmDriver.exe")) {}

DriverRun Driver::Run(const DriverScript& script, std::chrono::milliseconds timeout) {
  const std::string path = "C:\\qm\\script-" + std::to_string(++scripts_) + ".txt";
  prefix_.WriteFile(path, script.Text());
  const winetest::RunResult result = prefix_.Run(exe_, {"script", path}, timeout);
  DriverRun run = ParseDriverOutput(result.exitCode, result.output);
  if (result.timedOut) run.error = "the driver did not finish in time";
  if (!result.errors.empty()) run.output += "\n[stderr]\n" + result.errors;
  return run;
}

}  // namespace qm::e2e
