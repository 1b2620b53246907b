#pragma once

#include <string>

#include "common/MessagePump.h"
#include "platform/Machine.h"

namespace qm::install {

// Registers the COM component at libraryPath (a full path) by running the system's regsvr32
// silently on it, when the library loads and exports DllRegisterServer. Never reports anything.
void RegisterOCX(platform::Machine& machine, MessagePump& pump, const std::string& libraryPath);

}  // namespace qm::install
