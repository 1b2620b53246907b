#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pefile/PeImage.h"

namespace qm::qmpack {

inline constexpr char kStubFileName[] = "QuillmarkSetupStub.exe";

// The setup program: the stub with the package as its "SETRES" resource and a version resource
// from the package's AppName and Version. Raises qm::Exception when the stub cannot take them.
std::vector<std::uint8_t> EmbedIntoStub(const pefile::PeImage& stub,
                                        std::vector<std::uint8_t> package,
                                        const std::string& appName, const std::string& version);

// A file that ships beside the running qmpack (its link resolved), as the stubs do.
std::filesystem::path BesideProgram(const std::filesystem::path& qmpackProgram,
                                    const std::string& fileName);
// The setup stub that ships beside the running qmpack.
std::filesystem::path DefaultStub(const std::filesystem::path& qmpackProgram);

}  // namespace qm::qmpack
