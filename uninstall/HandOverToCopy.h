#pragma once

#include <string>

#include "platform/Machine.h"
#include "platform/SelfRemoval.h"

namespace qm::uninstall {

// Copies the running uninstaller into a new folder of its own that it makes under the temporary
// folder (never into the temporary folder itself, where a library planted beside the copy would
// be loaded with it) and starts the copy there, with the destination folder as its argument.
// False when there is no temporary folder, no new folder can be made there or the copy does not
// start; an error of the file copy passes on. What it made is removed again when it fails.
bool HandOverToCopy(platform::Machine& machine, platform::SelfRemoval& selfRemoval,
                    const std::string& installDir);

// Whether a folder (without a trailing backslash) is named as HandOverToCopy names the folders it
// makes, so that the copy never has any other folder it runs from deleted.
bool IsCopyFolder(const std::string& folder);

}  // namespace qm::uninstall
