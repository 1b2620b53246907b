// QmStartProbe: how long a program takes from its start to its window, as a user waits for it:
// starts PROGRAM (in its own folder, as a double click does) and waits until a visible top-level
// window of CLASS belongs to it and its thread waits for input. Prints "window-ms N cpu-ms M":
// the wall time from the performance counter, and the program's CPU time by then. Leaves the
// program running, or with "end" ends it (TerminateProcess) and waits for its end.
//   QmStartProbe.exe PROGRAM CLASS [end]     exit 0, or 1 with a line on standard error
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD process;
  const char* windowClass;
  bool found;
};

BOOL CALLBACK IsTheWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[256] = {};
  if (process == search->process && IsWindowVisible(window) &&
      GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == search->windowClass) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

double CpuMilliseconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  const auto value = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(value(kernel) + value(user)) / 10000.0;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const bool end = argc == 4 && std::string(argv[3]) == "end";
  if (argc != 3 && !end) {
    std::fputs("usage: QmStartProbe PROGRAM CLASS [end]\n", stderr);
    return 2;
  }
  const std::string program = argv[1];
  const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
  std::string command = "\"" + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", program.c_str(), GetLastError());
    return 1;
  }
  CloseHandle(info.hThread);
  Search search{info.dwProcessId, argv[2], false};
  // A millisecond between looks: the figure is the first look that sees the window ready.
  for (;;) {
    if (WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0) {
      std::fprintf(stderr, "%s ended before its window showed\n", program.c_str());
      CloseHandle(info.hProcess);
      return 1;
    }
    EnumWindows(&IsTheWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found && WaitForInputIdle(info.hProcess, 0) == 0) break;
  }
  LARGE_INTEGER shown;
  QueryPerformanceCounter(&shown);
  const double cpu = CpuMilliseconds(info.hProcess);
  if (end) {
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, INFINITE);
  }
  CloseHandle(info.hProcess);
  std::printf("window-ms %.1f cpu-ms %.1f\n", Milliseconds(start, shown), cpu);
  return 0;
}
