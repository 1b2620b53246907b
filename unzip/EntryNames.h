#pragma once

#include <string>

namespace qm::unzip {

// Why the setup's extraction would refuse or mangle an archive path (Windows-1252, "/"
// separators), or empty when it is fine: empty, "." or ".." parts, drive and stream colons,
// backslashes, control characters and <>"|?*, reserved device names, parts ending in a dot
// or a space, and the files the setup writes itself beside the application's files.
std::string EntryNameProblem(const std::string& path);

// The last part of a path, which is where the setup puts the file.
std::string LastPart(const std::string& path);

}  // namespace qm::unzip
