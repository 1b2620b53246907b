#include "platform/win32/RunningProgram.h"

#include "platform/win32/ModuleFileName.h"

namespace qm::platform::win32 {

std::string RunningProgramPath() { return ModuleFileName<char>(GetModuleFileNameA); }

}  // namespace qm::platform::win32
