#include "tests/unit/uninstall/MachineSnapshot.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace qm::uninstall::test {
namespace {

using platform::RootKey;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char digits[3];  // two hex digits and the terminating zero
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

void AddFolder(platform::sim::SimFileSystem& files, const std::string& folder,
               std::vector<std::string>& lines) {
  for (const platform::FindData& entry : files.ListFolder(folder)) {
    const std::string path = folder + (folder.back() == '\\' ? "" : "\\") + entry.name;
    if (entry.IsDirectory()) {
      lines.push_back("folder " + path);
      AddFolder(files, path, lines);
    } else {
      const auto bytes = files.FileBytes(path).value_or(std::vector<std::uint8_t>());
      lines.push_back("file " + path + " " + std::to_string(bytes.size()) + " " +
                      std::to_string(Digest(bytes)));
    }
  }
}

void AddKey(platform::sim::SimRegistry& registry, RootKey root, const std::string& rootName,
            const std::string& path, std::vector<std::string>& lines) {
  const std::string shown = rootName + (path.empty() ? "" : "\\" + path);
  lines.push_back("key " + shown);
  for (const std::string& name : registry.ValueNames(root, path)) {
    const auto value = registry.ReadRaw(root, path, name);
    lines.push_back("value " + shown + " [" + name + "] " + std::to_string(value->type) + " " +
                    Hex(value->data));
  }
  for (const std::string& subkey : registry.KeyNames(root, path)) {
    AddKey(registry, root, rootName, path.empty() ? subkey : path + "\\" + subkey, lines);
  }
}

}  // namespace

std::vector<std::string> Snapshot(platform::sim::SimMachine& sim) {
  std::vector<std::string> lines;
  for (const std::string& drive : sim.files.LogicalDrives()) AddFolder(sim.files, drive, lines);
  const std::pair<RootKey, const char*> roots[] = {
      {RootKey::ClassesRoot, "HKCR"},
      {RootKey::CurrentUser, "HKCU"},
      {RootKey::LocalMachine, "HKLM"},
      {RootKey::Users, "HKU"},
  };
  for (const auto& [root, name] : roots) AddKey(sim.registry, root, name, "", lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace qm::uninstall::test
