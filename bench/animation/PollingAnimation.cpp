// The peer of the Setup Progress animation's CPU figure: the same ten timed steps of a progress
// bar in a window, each wait the literal polling loop (read the tick count, handle whatever
// messages are pending, again), as a program of the toolkit's era waits.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <memory>
#include <type_traits>

namespace {

void ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PollingSleep(DWORD ms) {
  const DWORD start = GetTickCount();
  while (!(ms < GetTickCount() - start)) ProcessMessages();
}

struct WindowDeleter {
  void operator()(HWND window) const { DestroyWindow(window); }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "QmPollingAnimation";
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(0, "QmPollingAnimation", "Polling", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                      100, 400, 120, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  const auto owner = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>(window);
  HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 10, 30,
                             360, 20, window, nullptr, instance, nullptr);
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  for (int step = 1; step <= 10; ++step) {
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(step), 0);
    PollingSleep(static_cast<DWORD>(1000 - 72 * step));
  }
  return 0;
}
