#pragma once

#include "platform/win32/WinApi.h"
// After windows.h.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/SystemLibrary.h"

namespace qm::platform::win32 {

// shell32.dll and ole32.dll from the system folder (SystemLibrary), kept for the owner's life,
// and the functions of theirs that the programs call. Imported, both would be looked for by name
// as the program starts, before it can narrow the search: the NT family takes them from its
// known libraries, but on the 95 family that they are known ones is not established, and
// shell32 loads the common controls by name. Constructed after the program's preloads (the
// common controls among them). A library or function that is missing leaves its pointer null,
// which each caller takes as its call's failure.
class ShellLibraries {
 public:
  ShellLibraries();
  ShellLibraries(const ShellLibraries&) = delete;
  ShellLibraries& operator=(const ShellLibraries&) = delete;

 private:
  SystemLibrary shell32_;
  SystemLibrary ole32_;

 public:
  const decltype(&::SHBrowseForFolderA) SHBrowseForFolderA;
  const decltype(&::SHGetPathFromIDListA) SHGetPathFromIDListA;
  const decltype(&::SHGetSpecialFolderLocation) SHGetSpecialFolderLocation;
  const decltype(&::ShellExecuteA) ShellExecuteA;
  const decltype(&::ShellExecuteExA) ShellExecuteExA;
  const decltype(&::CoInitialize) CoInitialize;
  const decltype(&::CoUninitialize) CoUninitialize;
  const decltype(&::CoCreateInstance) CoCreateInstance;
  const decltype(&::CoTaskMemFree) CoTaskMemFree;
};

// An item identifier list that the shell allocated for the caller, freed with the task
// allocator (the shell's allocator is that one from Windows 2000 on).
struct PidlDeleter {
  decltype(&::CoTaskMemFree) free = nullptr;
  void operator()(ITEMIDLIST* pidl) const {
    if (free != nullptr) free(pidl);
  }
};
using Pidl = std::unique_ptr<ITEMIDLIST, PidlDeleter>;

// COM on the calling thread, in a single-threaded apartment, for the scope's lifetime. Where the
// thread has COM already this only nests; a thread that refused (another apartment kind), or a
// system without ole32.dll, is left as it was, so every successful initialisation is balanced and
// nothing more.
class ComScope {
 public:
  explicit ComScope(const ShellLibraries& libraries);
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  // S_OK for the thread's first initialisation, S_FALSE where it only nests.
  HRESULT Result() const { return result_; }

 private:
  const decltype(&::CoUninitialize) uninitialize_;
  HRESULT result_;
};

}  // namespace qm::platform::win32
