#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::platform {

enum class RootKey : std::uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
  CurrentConfig = 0x80000005u,
};

enum class KeyAccess { Read, AllAccess };

constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

// Win32 error codes that the callers look at.
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidParameter = 87;
constexpr long kErrorBadPathname = 161;
constexpr long kErrorMoreData = 234;
constexpr long kErrorNoMoreItems = 259;
constexpr long kErrorKeyDeleted = 1018;

struct RegValue {
  std::uint32_t type = kRegNone;
  std::vector<std::uint8_t> data;  // the raw bytes, terminating zeros included
};

// An open key; it is closed when destroyed.
class RegKey {
 public:
  virtual ~RegKey() = default;
};
using RegKeyPtr = std::unique_ptr<RegKey>;

// The raw registry, one call per advapi32 function it stands for. A null base key means the
// root key itself. Results are Win32 error codes.
class RegistryApi {
 public:
  virtual ~RegistryApi() = default;
  virtual long OpenKey(RootKey root, const RegKey* base, const std::string& path, KeyAccess access,
                       RegKeyPtr& key) = 0;
  virtual long CreateKey(RootKey root, const RegKey* base, const std::string& path,
                         KeyAccess access, RegKeyPtr& key) = 0;
  virtual long QueryValue(const RegKey& key, const std::string& name, RegValue& value) = 0;
  virtual long SetValue(const RegKey& key, const std::string& name, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) = 0;
  virtual long DeleteValue(const RegKey& key, const std::string& name) = 0;
  // Deletes a subkey that has no subkeys of its own.
  virtual long DeleteKey(const RegKey& key, const std::string& subkey) = 0;
  virtual long EnumKeys(const RegKey& key, std::vector<std::string>& names) = 0;
  virtual long EnumValues(const RegKey& key, std::vector<std::string>& names) = 0;
};

}  // namespace qm::platform
