#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/WinApi.h"

namespace qm::platform::win32 {
namespace {

// A box that does not reach the state a step waits for within this long is closed, and the
// test fails saying what it waited for: never a key pressed into a box that is not ready.
constexpr DWORD kGiveUpMs = 30000;

// What the timer saw of the box before it pressed a key in it.
struct BoxSeen {
  WPARAM key = 0;
  std::string title;
  std::string text;
  bool found = false;
  DWORD askedAt = 0;
  DWORD pressedAt = 0;
  std::string failure;  // what the box never did, when the test had to close it
};
BoxSeen seen;

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

// The focused control of the box when it is the default button: Enter goes to the focused
// button when that is the default one, and otherwise to the dialog's default id, which a
// message box leaves at IDOK. A box that is not active yet, or lost the activation to another
// program, has no focus inside it.
HWND FocusedDefaultButton(HWND box) {
  const HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(box, focus)) return nullptr;
  return (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0 ? focus : nullptr;
}

bool ReadyForAKey(HWND box) { return IsWindowVisible(box) && FocusedDefaultButton(box); }

void GiveUp(HWND box, const std::string& failure) {
  seen.failure = failure;
  EndDialog(box, 0);  // the box answers 0, which no button gives
}

void CALLBACK PressKeyInBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr || !seen.failure.empty()) return;
  if (seen.found) {
    if (GetTickCount() - seen.pressedAt > kGiveUpMs) GiveUp(box, "the box did not take the key");
    return;
  }
  if (!ReadyForAKey(box)) {
    if (GetTickCount() - seen.askedAt > kGiveUpMs) {
      GiveUp(box, "the box was not shown with the focus on its default button (visible " +
                      std::to_string(IsWindowVisible(box)) + ", focus on id " +
                      std::to_string(GetDlgCtrlID(GetFocus())) + ", active " +
                      std::to_string(GetActiveWindow() == box) + ")");
    }
    return;
  }
  char text[256] = {};
  GetWindowTextA(box, text, sizeof text);
  seen.title = text;
  GetDlgItemTextA(box, 65535, text, sizeof text);
  seen.text = text;
  seen.found = true;
  seen.pressedAt = GetTickCount();
  PostMessageA(box, WM_KEYDOWN, seen.key, 0);
}

int AskWithKey(WPARAM key, MessageKind kind, MessageButtons buttons) {
  seen = BoxSeen{};
  seen.key = key;
  seen.askedAt = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &PressKeyInBox);
  const ShellLibraries libraries;
  const int answer = Win32Shell(ReadWindowsVersion(), libraries)
                         .MessageBox("Are You Sure You Want To Exit Setup ?", kind, buttons);
  KillTimer(nullptr, timer);
  return answer;
}

TEST(Win32ShellTest, ConfirmationAnswersEscapeWithNoAndEnterWithYes) {
  EXPECT_EQ(AskWithKey(VK_ESCAPE, MessageKind::Confirmation, MessageButtons::YesNo), kIdNo);
  ASSERT_EQ(seen.failure, "");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Confirm");
  EXPECT_EQ(seen.text, "Are You Sure You Want To Exit Setup ?");
  EXPECT_EQ(AskWithKey(VK_RETURN, MessageKind::Confirmation, MessageButtons::YesNo), kIdYes);
  EXPECT_EQ(seen.failure, "");
}

TEST(Win32ShellTest, EachKindHasItsTitle) {
  const struct {
    MessageKind kind;
    const char* title;
  } cases[] = {{MessageKind::Warning, "Warning"},
               {MessageKind::Error, "Error"},
               {MessageKind::Information, "Information"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AskWithKey(VK_RETURN, c.kind, MessageButtons::Ok), kIdOk) << c.title;
    EXPECT_EQ(seen.failure, "") << c.title;
    EXPECT_EQ(seen.title, c.title);
  }
}

}  // namespace
}  // namespace qm::platform::win32
