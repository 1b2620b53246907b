#include "platform/win32/RunningProgramFile.h"

#include "platform/win32/ModuleFileName.h"
#include "platform/win32/SystemLibrary.h"

namespace qm::platform::win32 {

std::filesystem::path RunningProgramFile() {
  // Looked up, not imported: the Windows 95 family has GetModuleFileNameW only as a stub that
  // fails. There, or without it, the path comes in the ANSI code page.
  using GetNameFunction = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
  const auto getName = KernelFunction<GetNameFunction>("GetModuleFileNameW");
  if (getName != nullptr) {
    std::wstring wide = ModuleFileName<wchar_t>(getName);
    if (!wide.empty()) return wide;
  }
  return ModuleFileName<char>(GetModuleFileNameA);
}

}  // namespace qm::platform::win32
