#pragma once

// The libraries each shipped program preloads (platform/win32/SystemLibrary.h), by file name: a
// header without <windows.h>, so that the native scenarios can read the same lists.

namespace qm::platform::win32 {

// What each shipped program preloads, leaves first, so that a library's own load of another by
// name finds that one loaded: what the program's calls make Windows load (measured under Wine,
// tests/e2e/PlantedLibrariesTest.cpp) and what it loads itself. uxtheme.dll (Windows XP and
// later) is loaded by name by the common controls and by user32's theme support, msimg32.dll and
// usp10.dll by those and by the edit controls, oleaut32.dll and shlwapi.dll by the shell.
// The setup also loads the common controls, the licence's rich edit control and the open-file
// dialog itself, and the animation control of its search may load the video libraries.
inline constexpr const char* kSetupLibraries[] = {
    "msimg32.dll", "usp10.dll", "uxtheme.dll", "oleaut32.dll", "shlwapi.dll", "comctl32.dll",
    "msacm32.dll", "winmm.dll", "msvfw32.dll", "comdlg32.dll", "riched20.dll"};
// The uninstaller and the demo product show message boxes.
inline constexpr const char* kMessageBoxLibraries[] = {"msimg32.dll", "usp10.dll", "uxtheme.dll",
                                                       "oleaut32.dll", "shlwapi.dll"};
// The uninstaller also loads the shell, which loads the common controls by name.
inline constexpr const char* kUninstallerLibraries[] = {
    "msimg32.dll", "usp10.dll", "uxtheme.dll", "oleaut32.dll", "shlwapi.dll", "comctl32.dll"};

}  // namespace qm::platform::win32
