#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qm::shortcuts {

// Stores the lines, each followed by CR LF, as the record of that name in the "Setup" section
// of the container file, replacing an earlier one. Errors of the container pass on; a record the
// disk did not take whole raises "Stream write error".
void WriteListRecord(platform::FileSystem& files, const std::string& containerFile,
                     const std::string& ident, const std::vector<std::string>& lines);

}  // namespace qm::shortcuts
