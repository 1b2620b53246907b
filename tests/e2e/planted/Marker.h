#pragma once

// Leaves an empty file named after the module with the suffix added: the proof, for a test,
// that the module was loaded or run.
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

inline void LeaveMarker(HMODULE module, const char* suffix) {
  std::string path(MAX_PATH, '\0');
  const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  path.resize(length);
  path += suffix;
  struct Closer {
    void operator()(HANDLE handle) const {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  };
  const std::unique_ptr<std::remove_pointer_t<HANDLE>, Closer> file(CreateFileA(
      path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}
