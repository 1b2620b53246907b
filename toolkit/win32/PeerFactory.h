#pragma once

#include <memory>

#include "toolkit/win32/WindowPeer.h"

namespace qm::toolkit::win32 {

// The peer that renders a control of this kind.
std::unique_ptr<WindowPeer> MakePeer(Win32Backend& backend, Control& control);

}  // namespace qm::toolkit::win32
