#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qm::driver {

// Reads the windows of the program under test from this separate process. Everything here is
// safe across processes: no pointer is ever passed in a message except the strings that the
// system itself copies (WM_GETTEXT, WM_SETTEXT).

// The toolkit's name of a control window; empty when it carries none.
std::string ControlName(HWND window);

std::string ClassOf(HWND window);

// The window's text, asked of its own thread (GetWindowText cannot read another process's
// controls); throws when the program does not answer within the timeout.
std::string TextOf(HWND window, unsigned timeoutMs = 5000);

// Every descendant of root, parents before children.
std::vector<HWND> Descendants(HWND root);

// The first descendant of root whose control name is name; null when none.
HWND FindNamed(HWND root, const std::string& name);

// The first child of root with the control id; null when none.
HWND FindChildById(HWND root, int id);

DWORD ProcessOf(HWND window);

// Visible top-level windows of the given class (any class when empty) that do not belong to
// this process and, when pid is not 0, belong to process pid.
std::vector<HWND> TopLevelWindows(const std::string& className, DWORD pid);

// True when a process whose file name (no folder) is exeName, in any case, runs.
bool ProcessRuns(const std::string& exeName);

// Polls until found() returns true or the timeout ends; false on timeout.
bool WaitFor(unsigned timeoutMs, const std::function<bool()>& found);

// Returns once the window's thread has handled everything sent to it before (a round trip of
// WM_NULL); throws when it does not answer within the timeout.
void RoundTrip(HWND window, unsigned timeoutMs = 10000);

// Has the window and its children paint what is invalid now, then waits for its thread (before
// a screenshot: painting otherwise waits until the program's queue is idle).
void PaintNow(HWND window);

}  // namespace qm::driver
