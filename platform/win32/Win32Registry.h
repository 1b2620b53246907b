#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryApi.h"

namespace qm::platform::win32 {

// The real registry through advapi32's ANSI functions.
class Win32Registry : public RegistryApi {
 public:
  long OpenKey(RootKey root, const RegKey* base, const std::string& path, KeyAccess access,
               RegKeyPtr& key) override;
  long CreateKey(RootKey root, const RegKey* base, const std::string& path, KeyAccess access,
                 RegKeyPtr& key) override;
  long QueryValue(const RegKey& key, const std::string& name, RegValue& value) override;
  long SetValue(const RegKey& key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data) override;
  long DeleteValue(const RegKey& key, const std::string& name) override;
  long DeleteKey(const RegKey& key, const std::string& subkey) override;
  long EnumKeys(const RegKey& key, std::vector<std::string>& names) override;
  long EnumValues(const RegKey& key, std::vector<std::string>& names) override;
};

}  // namespace qm::platform::win32
