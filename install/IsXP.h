#pragma once

#include "platform/System.h"

namespace qm::install {

// Windows XP or a later NT version: NT above 5.0.
bool IsXP(const platform::WindowsVersion& version);

}  // namespace qm::install
