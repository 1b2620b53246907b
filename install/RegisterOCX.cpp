#include "install/RegisterOCX.h"

#include "common/AddSlash.h"
#include "install/ExecAndWait.h"

namespace qm::install {

void RegisterOCX(platform::Machine& machine, MessagePump& pump, const std::string& libraryPath) {
  try {
    // Loaded by its full path and started by its full path: a bare name would find a
    // Quillmark.Dll or regsvr32.exe planted beside the setup in the user's download folder.
    const auto library = machine.programs.LoadLibrary(libraryPath);
    if (library == nullptr || !library->HasExport("DllRegisterServer")) return;
    std::string regsvr32 = machine.programs.SystemFolder();
    if (regsvr32.empty()) return;
    AddSlash(regsvr32);
    regsvr32 += "regsvr32.exe";
    ExecAndWait(machine, pump, regsvr32, "/s \"" + libraryPath + "\"");
  } catch (...) {
    // Registration is a courtesy: whatever goes wrong, the installation goes on in silence.
  }
}

}  // namespace qm::install
