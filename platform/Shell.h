#pragma once

#include <optional>
#include <string>

namespace qm::platform {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { Ok, YesNo };

// The standard button ids that a box answers with.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;

class Shell {
 public:
  virtual ~Shell() = default;
  // A modal box with the toolkit's title and icon for its kind; the id of the button pressed.
  // A Yes/No box answers Enter with Yes and Escape with No.
  virtual int MessageBox(const std::string& text, MessageKind kind, MessageButtons buttons) = 0;
  // The folder browser (new style, may create folders), opening at initialFolder when it
  // exists; the chosen folder's file-system path, or nothing when cancelled.
  virtual std::optional<std::string> BrowseForFolder(const std::string& initialFolder) = 0;
  // The standard open-file dialog; the chosen full path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFileDialog(const std::string& initialFileName) = 0;
  // ShellExecute with the "Open" verb; the system's result (above 32 on success).
  virtual int ShellExecuteOpen(const std::string& file, int show) = 0;
};

}  // namespace qm::platform
