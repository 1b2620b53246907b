#pragma once

// Libraries of Windows itself, loaded by their full path in the system folder. A program that
// names a library only by its file name lets Windows look in the program's own folder first,
// for every library that is not one of its known system libraries (KnownDLLs); a setup sits in
// the user's download folder, where a web page can leave files beside it, and it runs with
// administrative rights. What a shipped program imports statically is checked against the
// known libraries (scripts/known-dlls.txt); everything else is loaded through this file.

#include <span>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/PreloadLists.h"

namespace qm::platform::win32 {

// A function of kernel32.dll looked up at run time, for those some supported system lacks or
// has only as a failing stub; null when it is missing.
void* KernelFunctionAddress(const char* name);
template <typename Function>
Function KernelFunction(const char* name) {
  return reinterpret_cast<Function>(KernelFunctionAddress(name));
}

// The system folder as GetSystemDirectory gives it (a trailing backslash only at a drive's root);
// empty when the system does not give it.
std::string SystemFolderPath();

// One library from the system folder, freed with its owner. What the library imports is looked
// for in the system folder (first, where the system offers no more), not in the program's.
class SystemLibrary {
 public:
  // The file name alone ("comctl32.dll"); never searched for elsewhere.
  explicit SystemLibrary(const char* fileName);

  // False when the system folder holds no such library (uxtheme.dll before Windows XP) or it
  // would not load.
  bool Loaded() const { return module_ != nullptr; }

  // The exported function, or null when it or the library is missing.
  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(ExportAddress(name));
  }

 private:
  void* ExportAddress(const char* name) const;

  ModuleHandle module_;
};

// Keeps the rest of the process's loads out of the program's folder where the system allows
// it, and is called before anything else runs: SetDefaultDllDirectories with the system folder
// alone (Windows 8; Vista and 7 with update KB2533623) or else SetDllDirectory("") (XP SP1 and
// later), which only takes the current folder out. Both are looked up at run time.
enum class LibrarySearch { SystemFolderOnly, WithoutCurrentFolder, Unchanged };
LibrarySearch NarrowLibrarySearch();

// Libraries that Windows' own code loads by file name while a program works (the themes, the
// shell's dialogs, complex scripts), loaded beforehand by full path and kept for the process's
// life: a later load by name then finds the library loaded and searches nothing. This is what
// protects the systems where NarrowLibrarySearch cannot keep the program's folder out of the
// search (everything before Windows 8 without that update). Missing ones are passed over.
class PreloadedSystemLibraries {
 public:
  explicit PreloadedSystemLibraries(std::span<const char* const> fileNames);
  PreloadedSystemLibraries(const PreloadedSystemLibraries&) = delete;
  PreloadedSystemLibraries& operator=(const PreloadedSystemLibraries&) = delete;

 private:
  std::vector<SystemLibrary> libraries_;
};

}  // namespace qm::platform::win32
