#include "platform/win32/Win32Shell.h"

#include "platform/win32/WinApi.h"
// After windows.h.
#include <commdlg.h>

#include <memory>
#include <type_traits>

#include "base/AddSlash.h"
#include "base/Exception.h"
#include "platform/win32/RootWindow.h"
#include "platform/win32/SystemLibrary.h"

namespace qm::platform::win32 {

namespace {

struct BoxLook {
  const char* title;
  UINT icon;
};

BoxLook LookOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return {"Warning", MB_ICONWARNING};
    case MessageKind::Error:
      return {"Error", MB_ICONERROR};
    case MessageKind::Information:
      return {"Information", MB_ICONINFORMATION};
    case MessageKind::Confirmation:
      break;
  }
  return {"Confirm", MB_ICONQUESTION};
}

bool IsDialogWindow(HWND window) {
  char name[8] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && lstrcmpA(name, "#32770") == 0;
}

// Escape in a Yes/No box of this thread presses No, as the box's own Cancel would.
LRESULT CALLBACK AnswerEscapeWithNo(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      const HWND box = RootWindow(msg->hwnd);
      if (IsDialogWindow(box) && GetDlgItem(box, IDNO) != nullptr) {
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
        return 1;
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct HookDeleter {
  void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};
using Hook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookDeleter>;

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CALLBACK OpenAtInitialFolder(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data != 0) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  }
  return 0;
}

std::uint16_t LowWord(const std::string& bytes) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                    (static_cast<unsigned char>(bytes[1]) << 8));
}

}  // namespace

Win32Shell::Win32Shell(const WindowsVersion& version, const ShellLibraries& libraries)
    : newerDialogs_(version.platformId == kPlatformNt && version.major >= 5),
      libraries_(libraries) {}

int Win32Shell::MessageBox(const std::string& text, MessageKind kind, MessageButtons buttons) {
  const BoxLook look = LookOf(kind);
  UINT type = look.icon | MB_SETFOREGROUND;
  const HWND owner = GetActiveWindow();
  if (owner == nullptr) type |= MB_TASKMODAL;
  if (buttons == MessageButtons::YesNo) {
    type |= MB_YESNO | MB_DEFBUTTON1;
    const Hook hook(
        SetWindowsHookExA(WH_MSGFILTER, &AnswerEscapeWithNo, nullptr, GetCurrentThreadId()));
    return MessageBoxA(owner, text.c_str(), look.title, type);
  }
  return MessageBoxA(owner, text.c_str(), look.title, type | MB_OK);
}

std::optional<std::string> Win32Shell::BrowseForFolder(const std::string& initialFolder) {
  if (libraries_.SHBrowseForFolderA == nullptr || libraries_.SHGetPathFromIDListA == nullptr ||
      libraries_.CoTaskMemFree == nullptr) {
    throw Exception("Cannot load shell32.dll");
  }
  const ComScope com(libraries_);
  // The shell's interface fixes this buffer's size.
  std::string displayName(MAX_PATH, '\0');
  const std::string start = WithoutTrailingSlash(initialFolder);
  BROWSEINFOA info{};
  info.hwndOwner = GetActiveWindow();
  info.pszDisplayName = displayName.data();
  // The resizable dialog that can make folders needs version 5 of the shell; the older ones
  // have the dialog of shell 4.71 only.
  info.ulFlags = BIF_RETURNONLYFSDIRS | (newerDialogs_ ? BIF_NEWDIALOGSTYLE : 0);
  info.lpfn = &OpenAtInitialFolder;
  info.lParam = !start.empty() && IsFolder(start) ? reinterpret_cast<LPARAM>(start.c_str()) : 0;
  const Pidl chosen(libraries_.SHBrowseForFolderA(&info), PidlDeleter{libraries_.CoTaskMemFree});
  if (!chosen) return std::nullopt;
  std::string path(MAX_PATH, '\0');
  if (!libraries_.SHGetPathFromIDListA(chosen.get(), path.data())) return std::nullopt;
  path.resize(lstrlenA(path.c_str()));
  if (path.empty()) return std::nullopt;
  AddSlash(path);
  return path;
}

std::optional<std::string> Win32Shell::OpenFileDialog(const std::string& initialFileName) {
  // Loaded from the system folder rather than imported: comdlg32.dll imports comctl32.dll, which
  // an import would have the loader look for by name at start, before the search is narrowed.
  const win32::SystemLibrary dialogs("comdlg32.dll");
  const auto getOpenFileName = dialogs.Export<BOOL(WINAPI*)(OPENFILENAMEA*)>("GetOpenFileNameA");
  const auto extendedError = dialogs.Export<DWORD(WINAPI*)()>("CommDlgExtendedError");
  if (getOpenFileName == nullptr || extendedError == nullptr) {
    throw Exception("Cannot load comdlg32.dll");
  }
  std::size_t size = std::max<std::size_t>(initialFileName.size() + 1, 1024);
  for (;;) {
    std::string buffer(size, '\0');
    buffer.replace(0, initialFileName.size(), initialFileName);
    OPENFILENAMEA dialog{};
    // The 95 family and NT 4.0 refuse the structure of Windows 2000, whose last three fields
    // (the places bar's) they do not have.
    dialog.lStructSize = newerDialogs_ ? sizeof dialog : OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // No OFN_ENABLESIZING (Windows 98 and 2000): without a hook or a template of ours the
    // Explorer-style dialog can be resized anyway.
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    if (getOpenFileName(&dialog)) {
      buffer.resize(lstrlenA(buffer.c_str()));
      return buffer;
    }
    if (extendedError() != FNERR_BUFFERTOOSMALL) return std::nullopt;
    // The chosen name did not fit: its length is in the buffer's first two bytes. Ask again
    // with room for it.
    const std::size_t needed = LowWord(buffer);
    size = needed > size ? needed + 1 : size * 2;
  }
}

int Win32Shell::ShellExecuteOpen(const std::string& file, int show) {
  // Without the shell, as ShellExecute itself reports a lack of resources.
  if (libraries_.ShellExecuteA == nullptr) return 0;
  const HINSTANCE result =
      libraries_.ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, show);
  return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

}  // namespace qm::platform::win32
