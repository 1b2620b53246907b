#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Shell.h"

namespace qm::platform::sim {

// The simulated shell: every box and dialog is answered from a script the test writes, and
// every call is recorded so the test can read back what the user would have seen. Shell links
// are real link files on the machine's disks, as Wine's link object writes them.
class SimShell : public Shell {
 public:
  // Links are saved on these disks. The special folders start as a fresh Wine prefix has them.
  explicit SimShell(FileSystem& files);

  struct MessageBoxCall {
    std::string text;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButtons::Ok;
    int answer = 0;
  };
  struct ShellExecuteCall {
    std::string file;
    int show = 0;
  };

  int MessageBox(const std::string& text, MessageKind kind, MessageButtons buttons) override;
  std::optional<std::string> BrowseForFolder(const std::string& initialFolder) override;
  std::optional<std::string> OpenFileDialog(const std::string& initialFileName) override;
  int ShellExecuteOpen(const std::string& file, int show) override;
  bool SaveShellLink(const ShellLinkProperties& link, const std::string& linkPath) override;
  std::string SpecialFolderPath(int csidl) override;

  // Answers for the next boxes, in order. An unscripted OK box answers OK; an unscripted Yes/No
  // box answers No, so that an unexpected question never lets a test walk on by accident.
  void QueueMessageBoxAnswer(int buttonId) { boxAnswers_.push_back(buttonId); }
  // Runs while the box is up (before it is answered): the modal loop of a real box.
  std::function<void(const MessageBoxCall&)> WhileMessageBoxShown;

  // Answers for the next folder browser and open-file dialog; nothing (or no script) is Cancel.
  void QueueFolderAnswer(std::optional<std::string> folder) {
    folderAnswers_.push_back(std::move(folder));
  }
  void QueueOpenFileAnswer(std::optional<std::string> path) {
    openFileAnswers_.push_back(std::move(path));
  }
  void SetShellExecuteResult(int result) { shellExecuteResult_ = result; }
  // The path the shell gives for a special folder; a removed one is a folder the system lacks.
  // The folders themselves are the file system's business.
  void SetSpecialFolder(int csidl, std::string path) { specialFolders_[csidl] = std::move(path); }
  void RemoveSpecialFolder(int csidl) { specialFolders_.erase(csidl); }
  const std::map<int, std::string>& SpecialFolders() const { return specialFolders_; }

  const std::vector<MessageBoxCall>& MessageBoxes() const { return boxes_; }
  const std::vector<std::string>& FolderBrowserOpenings() const { return folderOpenings_; }
  const std::vector<std::string>& OpenFileDialogOpenings() const { return openFileOpenings_; }
  const std::vector<ShellExecuteCall>& ShellExecutes() const { return executes_; }

 private:
  FileSystem& files_;
  std::map<int, std::string> specialFolders_;
  std::deque<int> boxAnswers_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::deque<std::optional<std::string>> openFileAnswers_;
  int shellExecuteResult_ = 42;
  std::vector<MessageBoxCall> boxes_;
  std::vector<std::string> folderOpenings_;
  std::vector<std::string> openFileOpenings_;
  std::vector<ShellExecuteCall> executes_;
};

}  // namespace qm::platform::sim
