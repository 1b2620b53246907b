#include "platform/sim/SimShell.h"

namespace qm::platform::sim {

int SimShell::MessageBox(const std::string& text, MessageKind kind, MessageButtons buttons) {
  MessageBoxCall call{text, kind, buttons, 0};
  if (WhileMessageBoxShown) WhileMessageBoxShown(call);
  if (!boxAnswers_.empty()) {
    call.answer = boxAnswers_.front();
    boxAnswers_.pop_front();
  } else {
    call.answer = buttons == MessageButtons::Ok ? kIdOk : kIdNo;
  }
  boxes_.push_back(call);
  return call.answer;
}

std::optional<std::string> SimShell::BrowseForFolder(const std::string& initialFolder) {
  folderOpenings_.push_back(initialFolder);
  if (folderAnswers_.empty()) return std::nullopt;
  auto answer = std::move(folderAnswers_.front());
  folderAnswers_.pop_front();
  return answer;
}

std::optional<std::string> SimShell::OpenFileDialog(const std::string& initialFileName) {
  openFileOpenings_.push_back(initialFileName);
  if (openFileAnswers_.empty()) return std::nullopt;
  auto answer = std::move(openFileAnswers_.front());
  openFileAnswers_.pop_front();
  return answer;
}

int SimShell::ShellExecuteOpen(const std::string& file, int show) {
  executes_.push_back({file, show});
  return shellExecuteResult_;
}

}  // namespace qm::platform::sim
