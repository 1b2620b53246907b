// The uninstaller's entry: the real machine and the command line, no window of its own; every
// question and report is a message box.
#include "platform/win32/WinApi.h"

#include <exception>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Machine.h"
#include "platform/win32/Win32SelfRemoval.h"
#include "uninstall/CommandLine.h"
#include "uninstall/RunUninstaller.h"
#include "uninstall/win32/ThreadMessagePump.h"

// The facilities live in qm::platform or its win32 namespace, as their files chose.
using namespace qm::platform;
using namespace qm::platform::win32;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a library by name: the uninstaller runs from the product's folder
  // and its copy from a folder of its own, and neither may take a library from there.
  NarrowLibrarySearch();
  const PreloadedSystemLibraries libraries(kUninstallerLibraries);
  Win32Machine real(ReadWindowsVersion());
  Win32SelfRemoval selfRemoval(real.system.GetVersion(), real.files);
  qm::uninstall::win32::ThreadMessagePump pump;
  try {
    return qm::uninstall::RunUninstaller(real.machine, selfRemoval, pump,
                                         qm::uninstall::CommandLineArguments(GetCommandLineA()));
  } catch (const std::exception& error) {
    // One place shows what stopped the uninstaller, in the system's own words.
    real.shell.MessageBox(error.what(), MessageKind::Error, MessageButtons::Ok);
    return 1;
  }
}
