// QmWaitProbe: the CPU time that the setup spends on the 3 s wait for a running mail program
// that ignores the close command, from the process's own accounting (GetProcessTimes) at the
// start and the end of KillOEProcess: the setup's own routine, over the Win32 back end and the
// real window and process functions, with a toolkit window of its own being kept alive. The
// peer, in the same run, is the same routine with a message pump that never sleeps, which makes
// GoSleep the loop that polls for the whole wait.
//
//   QmWaitProbe.exe            measures; prints one line for each and exits 1 over 3 % (with
//                              QM_BENCH_SMOKE=1 the figures alone)
//   QmWaitProbe.exe stand-in   the mail program: an Outlook Express window that ignores the close
// <windows.h> without the macros that would rename the toolkit's methods.
#include "platform/win32/WinApi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/MessagePump.h"
#include "common/SetupState.h"
#include "detect/KillOEProcess.h"
#include "package/PackageNames.h"
#include "platform/Machine.h"
#include "platform/win32/Win32Machine.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/StdControls.h"
#include "toolkit/win32/Win32Backend.h"

namespace {

constexpr char kOeClass[] = "Outlook Express Browser Class";

LRESULT CALLBACK IgnoreTheClose(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return 0;
  return DefWindowProcA(window, msg, wParam, lParam);
}

int RunStandIn() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &IgnoreTheClose;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kOeClass;
  if (RegisterClassA(&wc) == 0) return 2;
  if (CreateWindowExA(0, kOeClass, "Stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 160, 60,
                      nullptr, nullptr, wc.hInstance, nullptr) == nullptr) {
    return 3;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');  // the size the system's call takes
  path.resize(GetModuleFileNameA(nullptr, path.data(), MAX_PATH));
  return path;
}

// Starts a copy of this program named as the mail program, and waits for its window.
bool StartMailProgram(const std::string& copy) {
  std::string command = "\"" + copy + "\" stand-in";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (FindWindowA(kOeClass, nullptr) != nullptr) return true;
    Sleep(50);
  }
  return false;
}

std::uint64_t CpuTime100ns() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto value = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return value(kernel) + value(user);
}

// The application's messages, with the wait of the setup or with none.
class Pump : public qm::MessagePump {
 public:
  Pump(qm::toolkit::Application& application, bool sleeps)
      : application_(application), sleeps_(sleeps) {}
  void ProcessMessages() override { application_.ProcessMessages(); }
  void WaitForMessages(std::uint32_t ms) override {
    if (sleeps_) application_.WaitForMessages(ms);
  }
  bool Terminated() const override { return application_.Terminated(); }

 private:
  qm::toolkit::Application& application_;
  bool sleeps_;
};

struct Figure {
  double cpuMs = 0;
  double wallMs = 0;
};

Figure Measure(qm::platform::Machine& machine, qm::MessagePump& pump) {
  qm::SetupState state;
  state.MailProg = qm::package::kOutlookExpress;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  const std::uint64_t cpuStart = CpuTime100ns();
  QueryPerformanceCounter(&start);
  qm::detect::KillOEProcess(machine, state, pump);
  QueryPerformanceCounter(&end);
  const std::uint64_t cpuEnd = CpuTime100ns();
  Figure figure;
  figure.cpuMs = static_cast<double>(cpuEnd - cpuStart) / 10000.0;
  figure.wallMs = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                  static_cast<double>(frequency.QuadPart);
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "stand-in") return RunStandIn();

  std::string temp(MAX_PATH + 1, '\0');  // the size the system's call takes
  temp.resize(GetTempPathA(MAX_PATH + 1, temp.data()));
  const std::string mailProgram = temp + "msimn.exe";
  if (!CopyFileA(ProgramPath().c_str(), mailProgram.c_str(), FALSE)) {
    std::puts("cannot copy the probe as the mail program");
    return 2;
  }

  qm::platform::win32::Win32Machine real(qm::platform::win32::ReadWindowsVersion());
  qm::toolkit::win32::Win32Backend backend;
  qm::toolkit::Application application(backend, real.shell);
  qm::toolkit::Form form(application, "QmWaitProbe");
  form.SetBounds(0, 0, 320, 120);
  qm::toolkit::Button button(&form, "Button");
  button.SetBounds(10, 10, 75, 25);
  form.Show();

  Figure figures[2];
  const char* names[2] = {"setup's wait", "polling loop"};
  for (int i = 0; i < 2; ++i) {
    if (!StartMailProgram(mailProgram)) {
      std::puts("the stand-in mail program did not show its window");
      return 2;
    }
    Pump pump(application, i == 0);
    figures[i] = Measure(real.machine, pump);
    if (FindWindowA(kOeClass, nullptr) != nullptr) {
      std::puts("the stand-in mail program was not terminated");
      return 2;
    }
  }
  for (int i = 0; i < 2; ++i) {
    std::printf("%s: cpu %.0f ms over %.0f ms wall, %.1f %%\n", names[i], figures[i].cpuMs,
                figures[i].wallMs, 100.0 * figures[i].cpuMs / figures[i].wallMs);
  }
  std::fflush(stdout);
  // A smoke run (QM_BENCH_SMOKE=1) shows the figures; only a run of the benchmark holds them to
  // the target.
  const char* smoke = std::getenv("QM_BENCH_SMOKE");
  if (smoke != nullptr && std::string(smoke) == "1") return 0;
  return figures[0].cpuMs <= 0.03 * figures[0].wallMs ? 0 : 1;
}
