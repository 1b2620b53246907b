#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Shell.h"

namespace qm::platform::sim {

// The bytes of a shell link file (the Shell Link Binary File Format) in the shape Wine's link
// object saves for the properties the system sets: the header, the item identifier list when
// one is given, a LinkInfo with the target as its local base path on a volume of the given drive
// type, and the description, working folder, arguments and icon file as UTF-16 string data,
// each counting its terminating zero as Wine does. Nothing when a text or the list is too long
// for its 16-bit count. The list must be well formed (IsWellFormedItemIdList).
std::optional<std::vector<std::uint8_t>> EncodeShellLink(const ShellLinkProperties& link,
                                                         DriveType targetDrive);

}  // namespace qm::platform::sim
