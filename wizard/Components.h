#pragma once

#include <functional>
#include <string>

namespace qm::wizard {

// The form's components that have no place on the screen: their settings, which the routines
// that use them read.

// The folder browser: it may create folders, and its result ends in a backslash (the shell
// adds it). It remembers the last choice so that it opens there again.
struct TBrowseDirectory {
  bool canCreateFolders = true;
  std::string lastFolder;
};

// The file finder, run without threads inside the call that starts it.
struct TFindFile {
  std::string fileName = "MSIMN.EXE";
  std::string location;
  bool subfolders = true;
  bool ignoreCase = true;
  std::function<void(const std::string& folder, const std::string& fileName)> OnFound;
};

struct TOpenDialog {
  std::string fileName = "msimn.exe";
};

}  // namespace qm::wizard
