// The program entry: the real machine, the Win32 back end, the wizard window and its loop.
// <windows.h> without the macros that would rename the toolkit's methods.
#include "toolkit/win32/WinApi.h"

#include <exception>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Programs.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"
#include "toolkit/Application.h"
#include "toolkit/win32/Win32Backend.h"
#include "wizard/MainForm.h"

// The facilities live in qm::platform or its win32 namespace, as their files chose.
using namespace qm::platform;
using namespace qm::platform::win32;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The command line is not read: the package inside the program says everything.
  Win32Registry registry;
  Win32FileSystem files;
  Win32Shell shell;
  Win32System system;
  Win32Processes processes;
  Win32Programs programs;
  qm::platform::Machine machine{registry, files, shell, system, processes, programs};
  qm::toolkit::win32::Win32Backend backend;
  qm::toolkit::Application application(backend, shell);
  try {
    qm::wizard::TMainForm form(application, machine);
    qm::wizard::RunMainForm(application, form);
  } catch (const std::exception& error) {
    // Nothing is left to show it but the default error box.
    application.ShowException(error);
    return 1;
  }
  return 0;
}
