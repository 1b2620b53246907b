#pragma once

#include <string>

#include "common/InstallWindow.h"
#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Installs into the destination folder (the Files Locations page's text): the progress bar's
// timed animation, the archive's files, License.Rtf and Uninstall.000, then per target the
// component registration or the auto-start change, then the settings. An error that a step
// does not swallow ends the installation there, with what was done left in place.
void SetFiles(platform::Machine& machine, SetupState& state, const std::string& destination,
              InstallWindow& window);

}  // namespace qm::install
