#include "tests/driver/Session.h"

#include <commctrl.h>
#include <shlobj.h>

#include <memory>
#include <type_traits>

#include "tests/driver/RemoteText.h"
#include "tests/driver/Screenshot.h"
#include "tests/driver/Target.h"
#include "tests/driver/Text.h"

namespace qm::driver {

namespace {

// Every wait is for a state, and these only bound one that never comes, so that it fails
// instead of hanging: far above what a loaded machine takes (a cold start of the wizard under
// Wine is about a second when quiet).
constexpr unsigned kDefaultTimeoutMs = 60000;
// A handler may work for a while (the installation runs inside the click on Next).
constexpr unsigned kSettleTimeoutMs = 60000;
constexpr int kBoxTextId = 65535;
constexpr int kBrowserTreeId = 14145;
// The file name box of the open-file dialog (cmb13): an Edit inside a ComboBoxEx32.
constexpr int kOpenNameComboId = 1148;

struct ControlState {
  std::string text;
  bool enabled = false;
  bool visible = false;
  bool checked = false;
  bool isDefault = false;
};

bool IsButton(HWND window) { return ClassOf(window) == "Button"; }

ControlState ReadState(HWND window) {
  ControlState state;
  state.text = TextOf(window);
  state.enabled = IsWindowEnabled(window) != FALSE;
  state.visible = IsWindowVisible(window) != FALSE;
  if (IsButton(window)) {
    const LONG type = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    state.isDefault = type == BS_DEFPUSHBUTTON;
    DWORD_PTR check = 0;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON &&
        SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &check)) {
      state.checked = check == BST_CHECKED;
    }
  }
  return state;
}

std::string Property(const ControlState& state, const std::string& name) {
  if (name == "text") return state.text;
  if (name == "enabled") return state.enabled ? "1" : "0";
  if (name == "visible") return state.visible ? "1" : "0";
  if (name == "checked") return state.checked ? "1" : "0";
  if (name == "default") return state.isDefault ? "1" : "0";
  throw UsageError("unknown property: " + name);
}

void Line(std::string& out, const std::string& key, const std::string& value) {
  out += key + "=" + EscapeText(value) + "\n";
}

void ExpectCount(const std::vector<std::string>& args, std::size_t least, std::size_t most,
                 const char* command) {
  if (args.size() < least || args.size() > most) {
    throw UsageError(std::string("wrong number of words for ") + command);
  }
}

unsigned TimeoutArg(const std::vector<std::string>& args, std::size_t index) {
  return args.size() > index ? ParseMilliseconds(args[index], "timeout") : kDefaultTimeoutMs;
}

std::string WithoutAmpersand(const std::string& caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

bool IsMessageBox(HWND window) {
  HWND text = FindChildById(window, kBoxTextId);
  return text && ClassOf(text) == "Static";
}

bool IsFolderBrowser(HWND window) {
  for (HWND child : Descendants(window)) {
    if (GetDlgCtrlID(child) == kBrowserTreeId && ClassOf(child) == "SysTreeView32") return true;
  }
  return false;
}

bool IsOpenDialog(HWND window) {
  HWND combo = FindChildById(window, kOpenNameComboId);
  return combo != nullptr && !IsFolderBrowser(window);
}

// The open-file dialog's file name box.
HWND OpenDialogName(HWND dialog) {
  HWND combo = FindChildById(dialog, kOpenNameComboId);
  for (HWND child : Descendants(combo)) {
    if (ClassOf(child) == "Edit") return child;
  }
  return combo;
}

// Whether the control says so from its window style alone: a program busy in a long step
// answers no message, but its windows' styles can still be read.
bool IsStyleProperty(const std::string& name) { return name == "visible" || name == "enabled"; }

std::string StyleProperty(HWND window, const std::string& name) {
  const bool on =
      name == "visible" ? IsWindowVisible(window) != FALSE : IsWindowEnabled(window) != FALSE;
  return on ? "1" : "0";
}

// The first dialog of the process that `is` takes for the kind wanted, or none.
HWND FindDialog(DWORD pid, bool (*is)(HWND)) {
  for (HWND window : TopLevelWindows("#32770", pid)) {
    if (is(window)) return window;
  }
  return nullptr;
}

void PostKey(HWND target, WPARAM key) {
  const UINT scan = MapVirtualKeyA(static_cast<UINT>(key), 0);
  const LPARAM down = 1 | static_cast<LPARAM>(scan << 16);
  PostMessageA(target, WM_KEYDOWN, key, down);
  PostMessageA(target, WM_KEYUP, key, down | (1L << 30) | static_cast<LPARAM>(1UL << 31));
}

// Clicks a dialog's button and waits until the dialog has gone.
void PressDialogButton(HWND dialog, int id, const char* what) {
  HWND button = FindChildById(dialog, id);
  if (!button) throw Exception(std::string("the dialog has no ") + what + " button");
  PostMessageA(button, BM_CLICK, 0, 0);
  if (!WaitFor(kDefaultTimeoutMs, [dialog] { return !IsWindow(dialog); })) {
    throw Exception(std::string("the dialog did not close after ") + what);
  }
}

}  // namespace

const char* UsageText() {
  return "usage: QmDriver COMMAND [WORDS...]   or   QmDriver script FILE\n"
         "  wait-window [CLASS] [TIMEOUT_MS]   wait for the window (default class TMainForm)\n"
         "  read NAME                          text, enabled, visible, checked, default\n"
         "  wait NAME PROPERTY VALUE [TIMEOUT_MS]  (visible and enabled need no answer)\n"
         "  wait-position NAME LEAST [TIMEOUT_MS]  until a progress bar stands at LEAST or on\n"
         "  press NAME                         click a button\n"
         "  type NAME TEXT                     set an edit's text\n"
         "  key NAME|window enter|escape       post a key\n"
         "  wait-box [TIMEOUT_MS]              print a message box's title, text and buttons\n"
         "  answer-box yes|no|ok               press a message box's button\n"
         "  wait-no-box [TIMEOUT_MS]           wait until no message box is shown\n"
         "  count-windows CLASS                visible top-level windows of the class\n"
         "  wait-process EXE [TIMEOUT_MS]      wait until a process of that file name runs\n"
         "  browse FOLDER | cancel-browse      answer the folder browser\n"
         "  wait-open-file [TIMEOUT_MS]        wait for the open-file dialog, print its name\n"
         "  open-file PATH | cancel-open       answer the open-file dialog\n"
         "  wait-class CLASS [TIMEOUT_MS]      wait for a top-level window of any program\n"
         "  wait-no-process EXE [TIMEOUT_MS]   wait until no process of that file name runs\n"
         "  screenshot FILE [screen|still]     the window (or the screen) as .png or .bmp;\n"
         "                                     still: as it stands, not asking it to paint\n"
         "  wait-gone [TIMEOUT_MS]             wait until the window has gone\n"
         "  close                              the system's close command\n"
         "  list                               every named control\n"
         "A script holds one command a line; words in double quotes take \\\\ \\\" \\r \\n \\t "
         "\\xHH.\n";
}

HWND Session::Main() {
  if (main_ && IsWindow(main_)) return main_;
  const std::vector<HWND> found = TopLevelWindows(mainClass_, 0);
  if (found.empty()) throw Exception("no window of class " + mainClass_);
  main_ = found.front();
  pid_ = ProcessOf(main_);
  return main_;
}

HWND Session::Named(const std::string& name) {
  HWND window = FindNamed(Main(), name);
  if (!window) throw Exception("no control named " + name);
  return window;
}

void Session::Settle() {
  // Posted messages are taken in the order they were posted, whichever of the thread's windows
  // they go to. So once the program has taken a marker posted last, it has taken (and, unless a
  // handler waits in a loop of its own, finished) everything before. The marker is a button's
  // pushed look, which a round trip reads back; a hidden button is used where there is one, so
  // nothing on the screen flickers.
  HWND window = Main();
  HWND marker = nullptr;
  for (HWND child : Descendants(window)) {
    if (!IsButton(child)) continue;
    if (!marker || (!IsWindowVisible(child) && IsWindowVisible(marker))) marker = child;
  }
  if (!marker) {
    RoundTrip(window, kSettleTimeoutMs);
    return;
  }
  for (const bool pushed : {true, false}) {
    PostMessageA(marker, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
    const bool taken = WaitFor(kSettleTimeoutMs, [marker, pushed] {
      if (!IsWindow(marker)) return true;
      DWORD_PTR state = 0;
      if (!SendMessageTimeoutA(marker, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 1000, &state)) {
        return false;
      }
      return ((state & BST_PUSHED) != 0) == pushed;
    });
    if (!taken) {
      throw Exception("the program did not take its messages within " +
                      std::to_string(kSettleTimeoutMs) + " ms");
    }
    if (!IsWindow(marker)) return;
  }
}

void Session::Run(const std::vector<std::string>& words, std::string& out) {
  if (words.empty()) throw UsageError("no command");
  const std::string& command = words.front();
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (command == "wait-window") return WaitWindow(args, out);
  if (command == "read") return Read(args, out);
  if (command == "wait") return Wait(args, out);
  if (command == "wait-position") return WaitPosition(args, out);
  if (command == "press") return Press(args);
  if (command == "type") return Type(args);
  if (command == "key") return Key(args);
  if (command == "wait-box") return WaitBox(args, out);
  if (command == "answer-box") return AnswerBox(args);
  if (command == "wait-no-box") return WaitNoBox(args);
  if (command == "count-windows") return CountWindows(args, out);
  if (command == "wait-process") return WaitProcess(args);
  if (command == "browse") return Browse(args);
  if (command == "cancel-browse") return CancelBrowse(args);
  if (command == "wait-open-file") return WaitOpenFile(args, out);
  if (command == "open-file") return OpenFile(args);
  if (command == "cancel-open") return CancelOpen(args);
  if (command == "wait-class") return WaitClass(args);
  if (command == "wait-no-process") return WaitNoProcess(args);
  if (command == "screenshot") return Screenshot(args, out);
  if (command == "wait-gone") return WaitGone(args);
  if (command == "close") return Close(args);
  if (command == "list") return List(args, out);
  throw UsageError("unknown command: " + command);
}

void Session::WaitWindow(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 0, 2, "wait-window");
  if (!args.empty()) mainClass_ = args[0];
  const unsigned timeout = TimeoutArg(args, 1);
  HWND found = nullptr;
  // A window is ready for a driver once it shows and its controls exist.
  const bool ready = WaitFor(timeout, [&] {
    for (HWND window : TopLevelWindows(mainClass_, 0)) {
      for (HWND child : Descendants(window)) {
        if (!ControlName(child).empty()) {
          found = window;
          return true;
        }
      }
    }
    return false;
  });
  if (!ready) {
    throw Exception("no window of class " + mainClass_ + " within " + std::to_string(timeout) +
                    " ms");
  }
  main_ = found;
  pid_ = ProcessOf(found);
  RoundTrip(found);
  Line(out, "class", mainClass_);
  Line(out, "name", ControlName(found));
}

void Session::Read(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 1, 1, "read");
  const ControlState state = ReadState(Named(args[0]));
  for (const char* key : {"text", "enabled", "visible", "checked", "default"}) {
    Line(out, key, Property(state, key));
  }
}

void Session::Wait(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 3, 4, "wait");
  Property(ControlState{}, args[1]);  // refuse an unknown property before waiting
  const unsigned timeout = TimeoutArg(args, 3);
  std::string last;
  const bool reached = WaitFor(timeout, [&] {
    HWND window = FindNamed(Main(), args[0]);
    if (!window) return false;
    last = IsStyleProperty(args[1]) ? StyleProperty(window, args[1])
                                    : Property(ReadState(window), args[1]);
    return last == args[2];
  });
  if (!reached) {
    throw Exception(args[0] + " " + args[1] + " is [" + EscapeText(last) + "], not [" +
                    EscapeText(args[2]) + "], after " + std::to_string(timeout) + " ms");
  }
  Line(out, args[1], last);
}

void Session::WaitPosition(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 2, 3, "wait-position");
  const unsigned least = ParseMilliseconds(args[1], "position");
  const unsigned timeout = TimeoutArg(args, 2);
  HWND bar = Named(args[0]);
  if (ClassOf(bar) != PROGRESS_CLASSA) throw UsageError(args[0] + " is no progress bar");
  // At least, not exactly: a bar can pass a position between two looks.
  DWORD_PTR position = 0;
  const bool reached = WaitFor(timeout, [&] {
    return SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position) &&
           position >= least;
  });
  if (!reached) {
    throw Exception(args[0] + " stands at " + std::to_string(position) + ", not " + args[1] +
                    " or on, after " + std::to_string(timeout) + " ms");
  }
  Line(out, "position", std::to_string(position));
}

void Session::Press(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 1, "press");
  // Posted, never sent: a handler that shows a modal box would block a sent click.
  PostMessageA(Named(args[0]), BM_CLICK, 0, 0);
  Settle();
}

void Session::Type(const std::vector<std::string>& args) {
  ExpectCount(args, 2, 2, "type");
  DWORD_PTR ignored = 0;
  // The edit tells its parent of the change (EN_CHANGE) while it handles WM_SETTEXT, so the
  // program's change handler has run when this returns.
  if (!SendMessageTimeoutA(Named(args[0]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[1].c_str()),
                           SMTO_ABORTIFHUNG, 10000, &ignored)) {
    throw Exception("the program did not take the text for " + args[0]);
  }
  Settle();
}

HWND Session::FocusedWindow() {
  // A user's key goes to the control that has the focus, and to the active window when none has
  // it (a focused button that gets disabled leaves the focus nowhere). Right after a box appears
  // its thread may not have moved the activation and the focus into it yet, and a key sent then
  // would go to the window under the box or to the box itself (which takes Enter for OK), so
  // wait until the active window is the box, if any, and the focus, if any, is inside it.
  HWND window = Main();
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HWND target = nullptr;
  GUITHREADINFO info = {};
  const bool settled = WaitFor(kDefaultTimeoutMs, [&] {
    info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(thread, &info) || !info.hwndActive) return false;
    bool box = false;
    for (HWND shown : TopLevelWindows("#32770", pid_)) {
      if (shown != info.hwndActive) return false;
      box = true;
    }
    if (!info.hwndFocus) {
      if (box) return false;
      target = info.hwndActive;
      return true;
    }
    if (info.hwndFocus != info.hwndActive && !IsChild(info.hwndActive, info.hwndFocus)) {
      return false;
    }
    target = info.hwndFocus;
    return true;
  });
  if (!settled) {
    const auto describe = [](HWND w) {
      return w ? ClassOf(w) + " " + ControlName(w) : std::string("none");
    };
    throw Exception("the keyboard did not settle in the program's active window within " +
                    std::to_string(kDefaultTimeoutMs) + " ms (active: " +
                    describe(info.hwndActive) + ", focus: " + describe(info.hwndFocus) + ")");
  }
  return target;
}

void Session::Key(const std::vector<std::string>& args) {
  ExpectCount(args, 2, 2, "key");
  WPARAM key = 0;
  if (args[1] == "enter") {
    key = VK_RETURN;
  } else if (args[1] == "escape") {
    key = VK_ESCAPE;
  } else {
    throw UsageError("unknown key: " + args[1]);
  }
  HWND target = args[0] == "window" ? FocusedWindow() : Named(args[0]);
  PostKey(target, key);
  Settle();
}

HWND Session::WaitForBox(unsigned timeoutMs) {
  HWND box = nullptr;
  const bool found =
      WaitFor(timeoutMs, [&] { return (box = FindDialog(pid_, IsMessageBox)) != nullptr; });
  if (!found) throw Exception("no message box within " + std::to_string(timeoutMs) + " ms");
  return box;
}

HWND Session::WaitForBrowser(unsigned timeoutMs) {
  HWND browser = nullptr;
  const bool found =
      WaitFor(timeoutMs, [&] { return (browser = FindDialog(pid_, IsFolderBrowser)) != nullptr; });
  if (!found) throw Exception("no folder browser within " + std::to_string(timeoutMs) + " ms");
  return browser;
}

HWND Session::WaitForOpenDialog(unsigned timeoutMs) {
  HWND dialog = nullptr;
  const bool found =
      WaitFor(timeoutMs, [&] { return (dialog = FindDialog(pid_, IsOpenDialog)) != nullptr; });
  if (!found) throw Exception("no open-file dialog within " + std::to_string(timeoutMs) + " ms");
  return dialog;
}

void Session::WaitBox(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 0, 1, "wait-box");
  HWND box = WaitForBox(TimeoutArg(args, 0));
  RoundTrip(box);
  Line(out, "title", TextOf(box));
  Line(out, "text", TextOf(FindChildById(box, kBoxTextId)));
  std::string buttons;
  for (HWND child : Descendants(box)) {
    if (GetParent(child) != box || !IsButton(child) || !IsWindowVisible(child)) continue;
    if (!buttons.empty()) buttons += ",";
    buttons += WithoutAmpersand(TextOf(child));
  }
  Line(out, "buttons", buttons);
}

void Session::WaitNoBox(const std::vector<std::string>& args) {
  ExpectCount(args, 0, 1, "wait-no-box");
  const unsigned timeout = TimeoutArg(args, 0);
  const bool gone = WaitFor(timeout, [this] { return FindDialog(pid_, IsMessageBox) == nullptr; });
  if (!gone)
    throw Exception("a message box is still there after " + std::to_string(timeout) + " ms");
  if (main_ && IsWindow(main_)) Settle();
}

void Session::CountWindows(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 1, 1, "count-windows");
  Line(out, "count", std::to_string(TopLevelWindows(args[0], pid_).size()));
}

void Session::WaitProcess(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "wait-process");
  const unsigned timeout = TimeoutArg(args, 1);
  if (!WaitFor(timeout, [&] { return ProcessRuns(args[0]); })) {
    throw Exception("no process " + args[0] + " within " + std::to_string(timeout) + " ms");
  }
}

void Session::AnswerBox(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "answer-box");
  int id = 0;
  if (args[0] == "yes") {
    id = IDYES;
  } else if (args[0] == "no") {
    id = IDNO;
  } else if (args[0] == "ok") {
    id = IDOK;
  } else {
    throw UsageError("unknown answer: " + args[0]);
  }
  HWND box = WaitForBox(TimeoutArg(args, 1));
  PressDialogButton(box, id, args[0].c_str());
}

void Session::Browse(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "browse");
  HWND browser = WaitForBrowser(TimeoutArg(args, 1));
  {
    // The browser takes the folder's path as a pointer into its own process.
    RemoteText path(ProcessOf(browser), args[0]);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE,
                             reinterpret_cast<LPARAM>(path.Address()), SMTO_ABORTIFHUNG, 10000,
                             &ignored)) {
      throw Exception("the folder browser did not take " + args[0]);
    }
  }
  PressDialogButton(browser, IDOK, "OK");
  if (main_) Settle();
}

void Session::CancelBrowse(const std::vector<std::string>& args) {
  ExpectCount(args, 0, 1, "cancel-browse");
  PressDialogButton(WaitForBrowser(TimeoutArg(args, 0)), IDCANCEL, "Cancel");
  if (main_) Settle();
}

void Session::WaitOpenFile(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 0, 1, "wait-open-file");
  HWND dialog = WaitForOpenDialog(TimeoutArg(args, 0));
  RoundTrip(dialog);
  Line(out, "title", TextOf(dialog));
  Line(out, "name", TextOf(OpenDialogName(dialog)));
}

void Session::OpenFile(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "open-file");
  HWND dialog = WaitForOpenDialog(TimeoutArg(args, 1));
  HWND name = OpenDialogName(dialog);
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[0].c_str()),
                           SMTO_ABORTIFHUNG, 10000, &ignored)) {
    throw Exception("the open-file dialog did not take " + args[0]);
  }
  // Several of the dialog's controls have id 1: the command goes to the dialog itself.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  if (!WaitFor(kDefaultTimeoutMs, [dialog] { return !IsWindow(dialog); })) {
    throw Exception("the open-file dialog did not close after OK");
  }
}

void Session::CancelOpen(const std::vector<std::string>& args) {
  ExpectCount(args, 0, 1, "cancel-open");
  HWND dialog = WaitForOpenDialog(TimeoutArg(args, 0));
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  if (!WaitFor(kDefaultTimeoutMs, [dialog] { return !IsWindow(dialog); })) {
    throw Exception("the open-file dialog did not close after Cancel");
  }
}

void Session::WaitClass(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "wait-class");
  const unsigned timeout = TimeoutArg(args, 1);
  if (!WaitFor(timeout, [&] { return !TopLevelWindows(args[0], 0).empty(); })) {
    throw Exception("no window of class " + args[0] + " within " + std::to_string(timeout) + " ms");
  }
}

void Session::WaitNoProcess(const std::vector<std::string>& args) {
  ExpectCount(args, 1, 2, "wait-no-process");
  const unsigned timeout = TimeoutArg(args, 1);
  if (!WaitFor(timeout, [&] { return !ProcessRuns(args[0]); })) {
    throw Exception("process " + args[0] + " still runs after " + std::to_string(timeout) + " ms");
  }
}

void Session::Screenshot(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 1, 2, "screenshot");
  if (args.size() == 2 && args[1] != "screen" && args[1] != "still") {
    throw UsageError("unknown area: " + args[1]);
  }
  RgbImage image;
  if (args.size() == 2 && args[1] == "screen") {
    // A dialog the program has just opened (the open-file one) paints its controls only once
    // its queue is idle: every window of the program paints now, or the picture has black holes.
    if (main_ && IsWindow(main_)) {
      for (HWND window : TopLevelWindows("", pid_)) PaintNow(window);
    }
    image = CaptureScreen();
  } else if (args.size() == 2) {
    RECT area;
    GetWindowRect(Main(), &area);
    image = CaptureScreen(area);
  } else {
    HWND window = Main();
    // Let the program paint what the last command changed before its pixels are read.
    PaintNow(window);
    RECT area;
    GetWindowRect(window, &area);
    image = CaptureScreen(area);
  }
  SaveImage(image, args[0]);
  Line(out, "size", std::to_string(image.width) + "x" + std::to_string(image.height));
}

void Session::WaitGone(const std::vector<std::string>& args) {
  ExpectCount(args, 0, 1, "wait-gone");
  const unsigned timeout = TimeoutArg(args, 0);
  HWND window = main_;
  if (!window) {
    const std::vector<HWND> found = TopLevelWindows(mainClass_, 0);
    if (found.empty()) return;
    window = found.front();
  }
  if (!WaitFor(timeout, [window] { return !IsWindow(window); })) {
    throw Exception("the window of class " + mainClass_ + " is still there after " +
                    std::to_string(timeout) + " ms");
  }
}

void Session::Close(const std::vector<std::string>& args) {
  ExpectCount(args, 0, 0, "close");
  PostMessageA(Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Session::List(const std::vector<std::string>& args, std::string& out) {
  ExpectCount(args, 0, 0, "list");
  for (HWND child : Descendants(Main())) {
    const std::string name = ControlName(child);
    if (name.empty()) continue;
    Line(out, name,
         ClassOf(child) + (IsWindowVisible(child) ? " visible" : " hidden") +
             (IsWindowEnabled(child) ? " enabled" : " disabled"));
  }
}

}  // namespace qm::driver
