#pragma once

#include <string>

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::detect {

// The target mail program's path from the system's App Paths key (msimn.exe for Outlook
// Express, Outlook.exe for any other target), in long form; empty when the key does not open
// with full access, its value is empty or names no file. A value that is not a string raises
// "Invalid data type for ''".
std::string GetMailProgExeFromQuick(platform::Machine& machine, const SetupState& state);

}  // namespace qm::detect
