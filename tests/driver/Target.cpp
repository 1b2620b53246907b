#include "tests/driver/Target.h"

#include <tlhelp32.h>

#include <memory>
#include <type_traits>

#include "base/Exception.h"
#include "toolkit/win32/ControlNames.h"

namespace qm::driver {

std::string ControlName(HWND window) { return toolkit::win32::ReadControlName(window); }

std::string ClassOf(HWND window) {
  // Class names are at most 256 characters by the system's own rule.
  std::string name(257, '\0');
  const int length = GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return name;
}

std::string TextOf(HWND window, unsigned timeoutMs) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) {
    throw Exception("the program did not answer WM_GETTEXTLENGTH");
  }
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
    throw Exception("the program did not answer WM_GETTEXT");
  }
  text.resize(copied < text.size() ? copied : text.size() - 1);
  return text;
}

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

struct TopLevelQuery {
  std::string className;
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto& query = *reinterpret_cast<TopLevelQuery*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  const DWORD owner = ProcessOf(window);
  if (owner == GetCurrentProcessId()) return TRUE;
  if (query.pid != 0 && owner != query.pid) return TRUE;
  if (!query.className.empty() && ClassOf(window) != query.className) return TRUE;
  query.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> Descendants(HWND root) {
  // EnumChildWindows walks the whole tree in this order already.
  std::vector<HWND> list;
  EnumChildWindows(root, CollectChild, reinterpret_cast<LPARAM>(&list));
  return list;
}

HWND FindNamed(HWND root, const std::string& name) {
  if (ControlName(root) == name) return root;
  for (HWND child : Descendants(root)) {
    if (ControlName(child) == name) return child;
  }
  return nullptr;
}

HWND FindChildById(HWND root, int id) {
  for (HWND child : Descendants(root)) {
    if (GetParent(child) == root && GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::vector<HWND> TopLevelWindows(const std::string& className, DWORD pid) {
  TopLevelQuery query{className, pid, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

bool ProcessRuns(const std::string& exeName) {
  struct SnapshotCloser {
    void operator()(HANDLE snapshot) const { CloseHandle(snapshot); }
  };
  std::unique_ptr<std::remove_pointer_t<HANDLE>, SnapshotCloser> snapshot(
      CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) {
    snapshot.release();
    throw Exception("cannot list the processes");
  }
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    // Some systems give the full path here, others the bare name.
    std::string name = entry.szExeFile;
    const std::size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (lstrcmpiA(name.c_str(), exeName.c_str()) == 0) return true;
  }
  return false;
}

bool WaitFor(unsigned timeoutMs, const std::function<bool()>& found) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (found()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(20);
  }
}

void RoundTrip(HWND window, unsigned timeoutMs) {
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &ignored) &&
      IsWindow(window)) {
    throw Exception("the program did not answer within " + std::to_string(timeoutMs) + " ms");
  }
}

void PaintNow(HWND window) {
  RoundTrip(window);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RoundTrip(window);
}

}  // namespace qm::driver
