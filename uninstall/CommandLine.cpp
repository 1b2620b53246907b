#include "uninstall/CommandLine.h"

namespace qm::uninstall {

std::vector<std::string> CommandLineArguments(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t')) ++at;
    if (at >= commandLine.size()) break;
    std::string word;
    bool quoted = false;
    for (; at < commandLine.size(); ++at) {
      const char c = commandLine[at];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == ' ' || c == '\t')) {
        break;
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  // The first word is the program's name.
  if (!words.empty()) words.erase(words.begin());
  return words;
}

}  // namespace qm::uninstall
