#pragma once

#include <string>

#include "platform/Machine.h"

namespace qm {

// The Program Files folder with a trailing backslash, from the machine's own setting; empty
// when its key does not open with full access (a user who is not an administrator).
std::string GetProgramDir(platform::Machine& machine);

// The user's temporary folder with a trailing backslash; empty when the system gives none.
std::string GetTempDir(platform::Machine& machine);

}  // namespace qm
