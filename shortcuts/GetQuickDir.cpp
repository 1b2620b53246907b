#include "shortcuts/GetQuickDir.h"

#include "shelllinker/ShellLinker.h"

namespace qm::shortcuts {

std::string GetQuickDir(platform::Shell& shell) {
  return shelllinker::GetSpecialFolder(shell, platform::kCsidlAppData) +
         "\\Microsoft\\Internet Explorer\\Quick Launch";
}

}  // namespace qm::shortcuts
