#pragma once

#include <string>
#include <vector>

#include "platform/System.h"

namespace qm {

// The setup's state for the whole run. Start-up fills it, the routines read and change it; the
// form owns the one instance. Flags start false and texts empty.
struct SetupState {
  // The package's texts.
  std::string FullAppName;
  std::string ShortAppName;  // FullAppName without its first "Velko "
  std::string AppVersion;
  std::string AppComments;
  std::string SupportLink;
  std::string MailProg;  // the target mail program's display name

  // Folders, each ending in a backslash once set.
  std::string SetupDir;
  std::string TempDir;
  std::string InstallDir;

  std::string MailProgExe;  // the located mail program, or empty

  // The running Windows, read once at start.
  platform::WindowsVersion WinVersion;

  bool DefaultClientDiffers = false;
  bool MailProgClosed = false;
  bool AutoStartRemoved = false;

  // The Start Menu, Desktop and Quick Launch shortcuts made, in that order.
  std::vector<std::string> ShortcutFiles;
};

}  // namespace qm
