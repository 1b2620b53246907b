#include "shortcuts/CreateProgShortCut.h"

#include <string>
#include <vector>

#include "common/AddSlash.h"
#include "datafile/PackageNames.h"
#include "shelllinker/ShellLinker.h"
#include "shortcuts/ExtractFileNameEX.h"
#include "shortcuts/FileNameParts.h"
#include "shortcuts/GetFilesInDir.h"
#include "shortcuts/ListRecord.h"

namespace qm::shortcuts {
namespace {

constexpr char kProgramGroup[] = "Velko\\Quillmark";

// The updater, the system's registration tool, the setup's data and the component's libraries,
// debug information and sounds get no shortcut: nothing a user opens.
bool SkippedInProgramGroup(const std::string& path) {
  const std::string name = UpperCaseAscii(FileNameOf(path));
  if (name == "QMUPD.EXE" || name == "REGSVR32.EXE") return true;
  const std::string extension = UpperCaseAscii(ExtensionOf(name));
  for (const char* skipped : {".000", ".DLL", ".JDBG", ".DAT", ".WAV"}) {
    if (extension == skipped) return true;
  }
  return false;
}

}  // namespace

void CreateProgShortCut(platform::Machine& machine, SetupState& state, MessagePump& pump) {
  std::string group = shelllinker::GetSpecialFolder(machine.shell, platform::kCsidlPrograms);
  AddSlash(group);
  group += kProgramGroup;
  // A folder that cannot be made is not reported: the links below then fail to save.
  if (!machine.files.DirectoryExists(group)) machine.files.CreateDirectories(group);

  AddSlash(state.InstallDir);
  std::vector<std::string> paths;
  GetFilesInDir(machine.files, pump, state.InstallDir, "*.*", true, paths);
  for (const std::string& path : paths) {
    if (SkippedInProgramGroup(path)) continue;
    shelllinker::CreateLink(machine.shell, ExtractFileNameEX(path), group, path, "", "");
  }

  WriteListRecord(machine.files, state.InstallDir + datafile::kUninstallDataFile,
                  datafile::kStartProgRecord, {group});
}

}  // namespace qm::shortcuts
