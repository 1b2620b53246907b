#pragma once

#include <string>

#include "platform/win32/WinApi.h"

namespace qm::platform::win32 {

// The running program's file name through getName (GetModuleFileNameA or W), in a buffer that
// grows until the name fits; empty when the call fails.
template <typename Char, typename GetName>
std::basic_string<Char> ModuleFileName(GetName getName) {
  std::basic_string<Char> path(MAX_PATH, Char{});
  for (;;) {
    const DWORD length = getName(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A full buffer may mean a cut path: try again with more room.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace qm::platform::win32
