#pragma once

#include <string>

namespace qm::detect {

// Parts of Windows paths and names as the detection compares them.

// ASCII letters in upper case; every other byte as it is.
std::string UpperAscii(std::string text);
// Everything after the last backslash or colon.
std::string FileNamePart(const std::string& path);
// Everything up to and including the last backslash or colon; empty when there is none.
std::string FolderWithSlash(const std::string& path);
// The folder part without its trailing backslash, except that a drive root keeps it
// ("C:\PROGRA~1" gives "C:\").
std::string FolderPart(const std::string& path);
// "C:" of a path on a drive; empty otherwise.
std::string DrivePart(const std::string& path);

}  // namespace qm::detect
