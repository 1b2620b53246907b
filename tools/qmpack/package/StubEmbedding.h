#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pefile/VersionInfo.h"

namespace qm::qmpack {

inline constexpr char kStubFileName[] = "QuillmarkSetupStub.exe";

// The texts of the setup program's version resource, from the package's AppName and Version.
pefile::VersionTexts SetupVersionTexts(const std::string& appName, const std::string& version);

// Where the installed tool keeps the files that ship with it, from the folder of qmpack:
// PREFIX/bin/qmpack and PREFIX/share/qmpack/.
inline constexpr char kShippedFolder[] = "../share/qmpack";

// A file that ships with the running qmpack (its link resolved), as the stubs do: beside it, as
// in a build folder, or else in kShippedFolder, as installed; the place beside it when neither
// holds the file.
std::filesystem::path ShippedFile(const std::filesystem::path& qmpackProgram,
                                  const std::string& fileName);
// The setup stub that ships with the running qmpack.
std::filesystem::path DefaultStub(const std::filesystem::path& qmpackProgram);

}  // namespace qm::qmpack
