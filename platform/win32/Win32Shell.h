#pragma once

#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/win32/ShellLibraries.h"

namespace qm::platform::win32 {

// Message boxes owned by the process's active window, the shell's folder browser and open-file
// dialog, ShellExecute, the shell's link object and its special folders; the shell's and COM's
// functions from their libraries in the system folder (ShellLibraries).
class Win32Shell : public Shell {
 public:
  // The dialogs take the structures and flags of the version's shell; the shell's functions
  // are the libraries', which outlive this.
  Win32Shell(const WindowsVersion& version, const ShellLibraries& libraries);

  // A Yes/No box answers Escape with No (a plain MessageBox ignores Escape without a Cancel
  // button, so a message hook answers it); Enter answers Yes.
  int MessageBox(const std::string& text, MessageKind kind, MessageButtons buttons) override;
  // Adds a trailing backslash to the chosen path; a choice without a file-system path counts
  // as cancelled.
  std::optional<std::string> BrowseForFolder(const std::string& initialFolder) override;
  std::optional<std::string> OpenFileDialog(const std::string& initialFileName) override;
  int ShellExecuteOpen(const std::string& file, int show) override;
  // Through IShellLinkA and IPersistFile, with COM initialised for the call (Win32ShellLinks.cpp).
  bool SaveShellLink(const ShellLinkProperties& link, const std::string& linkPath) override;
  std::string SpecialFolderPath(int csidl) override;

 private:
  // Windows 2000 or a later NT: version 5 of the shell and the common dialogs.
  bool newerDialogs_;
  const ShellLibraries& libraries_;
};

}  // namespace qm::platform::win32
