#include "shortcuts/ProgramGroup.h"

#include "shelllinker/ShellLinker.h"
#include "shortcuts/ExtractFileNameEX.h"
#include "shortcuts/FileNameParts.h"

namespace qm::shortcuts {

bool SkippedInProgramGroup(const std::string& path) {
  const std::string name = UpperCaseAscii(FileNameOf(path));
  if (name == "QMUPD.EXE" || name == "REGSVR32.EXE") return true;
  const std::string extension = UpperCaseAscii(ExtensionOf(name));
  for (const char* skipped : {".000", ".DLL", ".JDBG", ".DAT", ".WAV"}) {
    if (extension == skipped) return true;
  }
  return false;
}

std::string ProgramGroupLinkName(const std::string& path) { return ExtractFileNameEX(path); }

std::string ProgramGroupLink(const std::string& group, const std::string& path) {
  return shelllinker::LinkFileName(group, ProgramGroupLinkName(path));
}

}  // namespace qm::shortcuts
