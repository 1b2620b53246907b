#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/RegistryApi.h"

namespace qm::uninstall {

// Values read with read rights only. The registry object opens every key with full access, so
// for a user who may not write a key it finds nothing there; the uninstaller must still tell
// whether a value of the installation is there, to report it as not removed.

// The text of a string value; nothing when the key or the value is missing or the value is not
// a string (REG_SZ or REG_EXPAND_SZ).
std::optional<std::string> ReadStringValue(platform::RegistryApi& api, platform::RootKey root,
                                           const std::string& key, const std::string& name);
// A 32-bit number value; nothing when missing or of another type.
std::optional<std::uint32_t> ReadDwordValue(platform::RegistryApi& api, platform::RootKey root,
                                            const std::string& key, const std::string& name);
// The key's name as a user reads it in the registry editor: "HKEY_LOCAL_MACHINE\..." for a path
// from the root (a leading backslash is dropped).
std::string KeyDisplayName(platform::RootKey root, const std::string& key);

}  // namespace qm::uninstall
