#include "uninstall/RegistryReads.h"

#include "platform/RegistryData.h"

namespace qm::uninstall {
namespace {

std::optional<platform::RegValue> ReadValue(platform::RegistryApi& api, platform::RootKey root,
                                            const std::string& key, const std::string& name) {
  const std::string path = !key.empty() && key.front() == '\\' ? key.substr(1) : key;
  platform::RegKeyPtr opened;
  if (api.OpenKey(root, nullptr, path, platform::KeyAccess::Read, opened) !=
          platform::kErrorSuccess ||
      opened == nullptr) {
    return std::nullopt;
  }
  platform::RegValue value;
  if (api.QueryValue(*opened, name, value) != platform::kErrorSuccess) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ReadStringValue(platform::RegistryApi& api, platform::RootKey root,
                                           const std::string& key, const std::string& name) {
  const auto value = ReadValue(api, root, key, name);
  if (!value || !platform::IsRegStringType(value->type)) return std::nullopt;
  return platform::DecodeRegString(value->data);
}

std::optional<std::uint32_t> ReadDwordValue(platform::RegistryApi& api, platform::RootKey root,
                                            const std::string& key, const std::string& name) {
  const auto value = ReadValue(api, root, key, name);
  if (!value || value->type != platform::kRegDword) return std::nullopt;
  return platform::DecodeRegDword(value->data);
}

std::string KeyDisplayName(platform::RootKey root, const std::string& key) {
  const std::string path = !key.empty() && key.front() == '\\' ? key.substr(1) : key;
  switch (root) {
    case platform::RootKey::LocalMachine:
      return "HKEY_LOCAL_MACHINE\\" + path;
    case platform::RootKey::CurrentUser:
      return "HKEY_CURRENT_USER\\" + path;
    case platform::RootKey::ClassesRoot:
      return "HKEY_CLASSES_ROOT\\" + path;
    case platform::RootKey::Users:
      return "HKEY_USERS\\" + path;
    case platform::RootKey::CurrentConfig:
      return "HKEY_CURRENT_CONFIG\\" + path;
  }
  return path;
}

}  // namespace qm::uninstall
