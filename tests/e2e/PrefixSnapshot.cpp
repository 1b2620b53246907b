#include "tests/e2e/PrefixSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

void AddFiles(const fs::path& driveC, std::vector<std::string>& lines) {
  for (auto it = fs::recursive_directory_iterator(driveC); it != fs::recursive_directory_iterator();
       ++it) {
    std::string path = "C:\\" + fs::relative(it->path(), driveC).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    if (it->is_directory()) {
      lines.push_back("folder " + path);
    } else {
      lines.push_back("file " + path + " " + std::to_string(it->file_size()));
    }
  }
}

// A registry file's keys and values, a value's continuation lines joined to it.
void AddRegistry(const fs::path& file, const std::string& root, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no registry file " + file.string());
  std::string key;
  std::string line;
  std::string pending;
  while (std::getline(in, line)) {
    if (!pending.empty()) {
      line = pending + line;
      pending.clear();
    }
    if (!line.empty() && line.back() == '\\') {
      pending = line.substr(0, line.size() - 1);
      continue;
    }
    if (line.empty() || line[0] == ';' || line[0] == '#' || line.rfind("WINE REGISTRY", 0) == 0) {
      continue;
    }
    if (line[0] == '[') {
      // "[Software\\Velko] 1797832370": the path without its change time, in small letters,
      // since the registry ignores their case and the server keeps the first spelling it saw.
      // The file doubles the backslashes between a key's parts.
      const std::string stored = line.substr(1, line.rfind(']') - 1);
      std::string path;
      for (std::size_t at = 0; at < stored.size(); ++at) {
        char c = stored[at];
        if (c == '\\' && at + 1 < stored.size() && stored[at + 1] == '\\') ++at;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        path += c;
      }
      key = root + "\\" + path;
      lines.push_back("key " + key);
    } else {
      lines.push_back("value " + key + " " + line);
    }
  }
}

}  // namespace

std::vector<std::string> SnapshotPrefix(winetest::WinePrefix& prefix) {
  prefix.SyncRegistry();
  std::vector<std::string> lines;
  AddFiles(prefix.Root() / "drive_c", lines);
  AddRegistry(prefix.Root() / "system.reg", "HKLM", lines);
  AddRegistry(prefix.Root() / "user.reg", "HKCU", lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace qm::e2e
