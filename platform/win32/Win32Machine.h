#pragma once

#include "platform/Machine.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Programs.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"

namespace qm::platform::win32 {

// The real machine for a program's entry: every facility's Win32 back end, owned together with
// the view the logic takes. Not copied, since the view refers to the members.
struct Win32Machine {
  // The version the program read as it started.
  explicit Win32Machine(const WindowsVersion& version)
      : shell(version, libraries), system(version), programs(libraries) {}
  Win32Machine(const Win32Machine&) = delete;
  Win32Machine& operator=(const Win32Machine&) = delete;

  // shell32 and ole32, loaded once for the shell and the programs.
  ShellLibraries libraries;
  Win32Registry registry;
  Win32FileSystem files;
  Win32Shell shell;
  Win32System system;
  Win32Processes processes;
  Win32Programs programs;
  Machine machine{registry, files, shell, system, processes, programs};
};

}  // namespace qm::platform::win32
