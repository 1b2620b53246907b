#include "platform/win32/Win32Programs.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WinApi.h"

#include <memory>
#include <type_traits>

#include "platform/win32/SystemLibrary.h"

namespace qm::platform::win32 {

namespace {

// The system's own boxes for a library that cannot be loaded (a missing entry point of what it
// imports, say) switched off for as long as it lives: the caller alone decides what is shown.
class QuietLoads {
 public:
  QuietLoads() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietLoads() { SetErrorMode(previous_); }
  QuietLoads(const QuietLoads&) = delete;
  QuietLoads& operator=(const QuietLoads&) = delete;

 private:
  UINT previous_;
};

class Win32Library : public Library {
 public:
  explicit Win32Library(ModuleHandle module) : module_(std::move(module)) {}
  bool HasExport(const std::string& name) override {
    return GetProcAddress(module_.get(), name.c_str()) != nullptr;
  }

 private:
  ModuleHandle module_;
};

class Win32StartedProgram : public StartedProgram {
 public:
  explicit Win32StartedProgram(KernelHandle process) : process_(std::move(process)) {}
  bool Running() override {
    return process_ != nullptr && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
  }
  void WaitForEndOrMessage() override {
    if (process_ == nullptr) return;
    HANDLE process = process_.get();
    // Wakes for input and posted and sent messages alike, so the window keeps answering.
    MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
  }

 private:
  KernelHandle process_;
};

}  // namespace

std::unique_ptr<Library> Win32Programs::LoadLibrary(const std::string& path) {
  // The altered search path looks for what the library imports in its own folder first, not
  // in the setup's.
  const QuietLoads quiet;
  ModuleHandle module(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (module == nullptr) return nullptr;
  return std::make_unique<Win32Library>(std::move(module));
}

std::string Win32Programs::SystemFolder() { return win32::SystemFolderPath(); }

std::unique_ptr<StartedProgram> Win32Programs::StartHidden(const std::string& program,
                                                           const std::string& parameters) {
  if (libraries_.ShellExecuteExA == nullptr) return nullptr;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // No shell error box: a start that fails is only reported to the caller.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = GetActiveWindow();
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!libraries_.ShellExecuteExA(&info)) return nullptr;
  // A start handed to a program already running (DDE) gives no process: it counts as ended.
  return std::make_unique<Win32StartedProgram>(KernelHandle(info.hProcess));
}

}  // namespace qm::platform::win32
