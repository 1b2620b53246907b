#include "platform/win32/ShellLibraries.h"

namespace qm::platform::win32 {

ShellLibraries::ShellLibraries()
    : shell32_("shell32.dll"),
      ole32_("ole32.dll"),
      SHBrowseForFolderA(shell32_.Export<decltype(&::SHBrowseForFolderA)>("SHBrowseForFolderA")),
      SHGetPathFromIDListA(
          shell32_.Export<decltype(&::SHGetPathFromIDListA)>("SHGetPathFromIDListA")),
      SHGetSpecialFolderLocation(
          shell32_.Export<decltype(&::SHGetSpecialFolderLocation)>("SHGetSpecialFolderLocation")),
      ShellExecuteA(shell32_.Export<decltype(&::ShellExecuteA)>("ShellExecuteA")),
      ShellExecuteExA(shell32_.Export<decltype(&::ShellExecuteExA)>("ShellExecuteExA")),
      CoInitialize(ole32_.Export<decltype(&::CoInitialize)>("CoInitialize")),
      CoUninitialize(ole32_.Export<decltype(&::CoUninitialize)>("CoUninitialize")),
      CoCreateInstance(ole32_.Export<decltype(&::CoCreateInstance)>("CoCreateInstance")),
      CoTaskMemFree(ole32_.Export<decltype(&::CoTaskMemFree)>("CoTaskMemFree")) {}

ComScope::ComScope(const ShellLibraries& libraries)
    : uninitialize_(libraries.CoUninitialize),
      result_(libraries.CoInitialize != nullptr && uninitialize_ != nullptr
                  ? libraries.CoInitialize(nullptr)
                  : E_NOTIMPL) {}

ComScope::~ComScope() {
  if (SUCCEEDED(result_)) uninitialize_();
}

}  // namespace qm::platform::win32
