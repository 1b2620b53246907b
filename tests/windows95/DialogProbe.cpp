// Opens the open-file dialog as the setup's manual choice does, for the Windows that Wine
// reports, and prints the chosen path or "cancelled".
#include <cstdio>

#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"

int main() {
  const qm::platform::win32::ShellLibraries libraries;
  qm::platform::win32::Win32Shell shell(qm::platform::win32::ReadWindowsVersion(), libraries);
  const auto chosen = shell.OpenFileDialog("msimn.exe");
  std::printf("%s\n", chosen ? chosen->c_str() : "cancelled");
  return 0;
}
