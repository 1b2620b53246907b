#include "platform/win32/SystemLibrary.h"

#include "base/AddSlash.h"
#include "platform/win32/SystemText.h"
#include "platform/win32/WinApi.h"

namespace qm::platform::win32 {

namespace {

// Not in every SDK's headers: the value from SetDefaultDllDirectories' documentation.
constexpr DWORD kSearchSystem32 = 0x00000800;

// How the imports of a library loaded by full path are looked for: in the system folder alone
// where the system takes the LOAD_LIBRARY_SEARCH flags (it has AddDllDirectory then: Windows 8,
// Vista and 7 with KB2533623; older ones refuse the flags), else the altered search, which looks
// in the library's own folder first, here the system folder.
DWORD DependencySearch() {
  using AddDllDirectoryFunction = void*(WINAPI*)(PCWSTR);
  return KernelFunction<AddDllDirectoryFunction>("AddDllDirectory") != nullptr
             ? kSearchSystem32
             : LOAD_WITH_ALTERED_SEARCH_PATH;
}

}  // namespace

void* KernelFunctionAddress(const char* name) {
  // kernel32.dll is in every process before the program's first instruction.
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(kernel, name));
}

std::string SystemFolderPath() {
  return SystemText([](char* buffer, DWORD size) { return GetSystemDirectoryA(buffer, size); });
}

SystemLibrary::SystemLibrary(const char* fileName) {
  std::string path = SystemFolderPath();
  if (path.empty()) return;
  // Only a system folder at a drive's root ends in a backslash.
  AddSlash(path);
  path += fileName;
  // No system box for a library that is missing or does not load: the caller decides.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  module_.reset(LoadLibraryExA(path.c_str(), nullptr, DependencySearch()));
  SetErrorMode(previous);
}

void* SystemLibrary::ExportAddress(const char* name) const {
  if (module_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module_.get(), name));
}

LibrarySearch NarrowLibrarySearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCSTR);
  const auto setDefault =
      KernelFunction<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
  if (setDefault != nullptr && setDefault(kSearchSystem32)) return LibrarySearch::SystemFolderOnly;
  const auto setDirectory = KernelFunction<SetDllDirectoryFunction>("SetDllDirectoryA");
  if (setDirectory != nullptr && setDirectory("")) return LibrarySearch::WithoutCurrentFolder;
  return LibrarySearch::Unchanged;
}

PreloadedSystemLibraries::PreloadedSystemLibraries(std::span<const char* const> fileNames) {
  libraries_.reserve(fileNames.size());
  for (const char* fileName : fileNames) {
    SystemLibrary library(fileName);
    if (library.Loaded()) libraries_.push_back(std::move(library));
  }
}

}  // namespace qm::platform::win32
