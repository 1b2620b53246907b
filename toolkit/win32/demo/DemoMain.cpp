// Shows every control kind of the toolkit in one window, to be looked at under Wine.
//   ToolkitDemo.exe            the window, until it is closed
//   ToolkitDemo.exe box        a confirmation box alone; prints the button id it answered
//   ToolkitDemo.exe escape     posts Escape to this session's open message box
#include "platform/win32/WinApi.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"
#include "toolkit/win32/Win32Backend.h"
#include "toolkit/win32/demo/DemoForm.h"

namespace {

int PostEscapeToBox() {
  HWND box = FindWindowA("#32770", nullptr);
  if (box == nullptr) {
    std::puts("no box");
    return 1;
  }
  PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "escape") == 0) return PostEscapeToBox();
  const qm::platform::WindowsVersion version = qm::platform::win32::ReadWindowsVersion();
  const qm::platform::win32::ShellLibraries libraries;
  qm::platform::win32::Win32Shell shell(version, libraries);
  qm::platform::win32::Win32System system(version);
  qm::toolkit::win32::Win32Backend backend;
  qm::toolkit::Application application(backend, shell);
  if (argc > 1 && std::strcmp(argv[1], "box") == 0) {
    const int answer = application.MessageDlg("Are You Sure You Want To Exit Setup ?",
                                              qm::platform::MessageKind::Confirmation,
                                              qm::platform::MessageButtons::YesNo);
    std::printf("answer %d\n", answer);
    return 0;
  }
  qm::toolkit::demo::DemoForm form(application, system);
  application.Run(form);
  return 0;
}
