#include "shortcuts/CreateProgShortCut.h"

#include <string>
#include <vector>

#include "common/AddSlash.h"
#include "datafile/PackageNames.h"
#include "shelllinker/ShellLinker.h"
#include "shortcuts/GetFilesInDir.h"
#include "shortcuts/ListRecord.h"
#include "shortcuts/ProgramGroup.h"

namespace qm::shortcuts {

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
    shelllinker::CreateLink(machine.shell, ProgramGroupLinkName(path), group, path, "", "");
  }

  WriteListRecord(machine.files, state.InstallDir + datafile::kUninstallDataFile,
                  datafile::kStartProgRecord, {group});
}

}  // namespace qm::shortcuts
