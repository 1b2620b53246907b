#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace qm::toolkit::test {

// Records the boxes a test's handlers show; answers every box with a set id.
class FakeShell : public platform::Shell {
 public:
  struct Box {
    std::string text;
    platform::MessageKind kind;
    platform::MessageButtons buttons;
  };

  int MessageBox(const std::string& text, platform::MessageKind kind,
                 platform::MessageButtons buttons) override {
    boxes.push_back({text, kind, buttons});
    return answer;
  }
  std::optional<std::string> BrowseForFolder(const std::string&) override { return {}; }
  std::optional<std::string> OpenFileDialog(const std::string&) override { return {}; }
  int ShellExecuteOpen(const std::string&, int) override { return 42; }
  bool SaveShellLink(const platform::ShellLinkProperties&, const std::string&) override {
    return false;
  }
  std::string SpecialFolderPath(int) override { return {}; }

  std::vector<Box> boxes;
  int answer = platform::kIdOk;
};

}  // namespace qm::toolkit::test
