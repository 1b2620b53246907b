#pragma once

#include <string>
#include <vector>

#include "common/MessagePump.h"
#include "platform/FileSystem.h"

namespace qm::shortcuts {

// Fills `list` with the plain files of `folder` (ending in a backslash) that match the patterns
// of `patterns` (separated by ";"), pattern by pattern in the file system's order: the folder
// followed by the name when fullPath is set, else the name alone. Folders, hidden and system
// files are passed over. The folder is made the current one for the search, and the window's
// messages are handled before each pattern and each file found. Never fails: on an error the
// list holds what was found before it; the current folder is always given back.
void GetFilesInDir(platform::FileSystem& files, MessagePump& pump, const std::string& folder,
                   const std::string& patterns, bool fullPath, std::vector<std::string>& list);

}  // namespace qm::shortcuts
