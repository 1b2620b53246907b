#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryApi.h"

namespace qm::platform {

// The window toolkit's registry object: a root key, at most one open key, full-access opens.
class TRegistry {
 public:
  explicit TRegistry(RegistryApi& api);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  RootKey GetRootKey() const { return root_; }
  // A change of root closes the open key.
  void SetRootKey(RootKey root);

  bool OpenKey(const std::string& key, bool canCreate);
  // Raises "Failed to create key %s".
  bool CreateKey(const std::string& key);
  void CloseKey();
  const std::string& CurrentPath() const { return currentPath_; }
  bool HasCurrentKey() const { return current_ != nullptr; }

  // Raises "Invalid data type for '%s'" for a value that is not a string.
  std::string ReadString(const std::string& name);
  // Both raise "Failed to set data for '%s'".
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, std::int32_t value);
  bool ValueExists(const std::string& name);
  // Opens with read rights only.
  bool KeyExists(const std::string& key);
  bool DeleteValue(const std::string& name);
  // Deletes the key with every key below it, its path taken as OpenKey takes it; true when it
  // is gone. When a key below it cannot be deleted, the ones deleted before it stay deleted.
  bool DeleteKey(const std::string& key);
  void GetKeyNames(std::vector<std::string>& names);
  void GetValueNames(std::vector<std::string>& names);

 private:
  RegistryApi& api_;
  RootKey root_ = RootKey::CurrentUser;
  RegKeyPtr current_;
  std::string currentPath_;
};

}  // namespace qm::platform
