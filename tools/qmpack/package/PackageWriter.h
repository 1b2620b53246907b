#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "tools/qmpack/package/Manifest.h"

namespace qm::qmpack {

// Checks the manifest and writes the package (Setup.000) to output: the records a setup reads,
// texts in Windows-1252 as WriteString stores them, the files as a ZIP. Every check runs before
// anything is written, and the package is written beside output and renamed into place, so a
// failure leaves output as it was. Returns the warnings (a licence that is not Rich Text).
std::vector<std::string> WritePackage(const Manifest& manifest, const std::filesystem::path& output,
                                      platform::FileSystem& files);

}  // namespace qm::qmpack
