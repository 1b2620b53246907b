#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qm::qmpack {

// The bytes of the file at path (the platform's form), read through files; nullopt when it holds
// more than limit bytes. Raises the file system's error when it does not open.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(platform::FileSystem& files,
                                                       const std::string& path, std::int64_t limit);
// The same for a file of any size the program can hold (a stub, a package, a setup program).
std::vector<std::uint8_t> ReadFileBytes(platform::FileSystem& files, const std::string& path);

}  // namespace qm::qmpack
