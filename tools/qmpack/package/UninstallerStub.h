#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pefile/PeImage.h"

namespace qm::qmpack {

inline constexpr char kUninstallerStubFileName[] = "QuillmarkUninstallStub.exe";

// The names under which the setup writes the archive's files, from their paths in the archive
// ("/" or "\" between folders): the last part of each, folders' own entries left out, each name
// once whatever its case (of two entries with one name the setup keeps one file).
std::vector<std::string> InstalledNames(const std::vector<std::string>& entryPaths);

// The package's own uninstaller: the stub with the names of the files the setup installs as its
// file list (RCDATA "QMFILES", one a line), and a version resource for the product. Raises
// qm::Exception when the stub cannot take them.
std::vector<std::uint8_t> MakeUninstaller(const pefile::PeImage& stub,
                                          const std::vector<std::string>& installedNames,
                                          const std::string& appName, const std::string& version);

}  // namespace qm::qmpack
