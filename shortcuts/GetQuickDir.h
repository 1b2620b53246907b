#pragma once

#include <string>

#include "platform/Shell.h"

namespace qm::shortcuts {

// The user's Quick Launch folder below the application data folder; never empty, and not
// created when it is missing.
std::string GetQuickDir(platform::Shell& shell);

}  // namespace qm::shortcuts
