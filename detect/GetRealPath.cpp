#include "detect/GetRealPath.h"

#include "common/SystemFolders.h"

namespace qm::detect {
namespace {

constexpr char kProgramFilesVariable[] = "%ProgramFiles%";

// The folder part without its trailing backslash, except that a drive root keeps it
// ("C:\PROGRA~1" gives "C:\"): everything up to the last backslash or colon.
std::string FolderPart(const std::string& path) {
  std::size_t end = path.find_last_of("\\:");
  if (end == std::string::npos) return std::string();
  ++end;
  if (end > 1 && path[end - 1] == '\\' && path[end - 2] != '\\' && path[end - 2] != ':') --end;
  return path.substr(0, end);
}

// "C:" of a path on a drive; empty otherwise (network paths never get this far).
std::string DrivePart(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

}  // namespace

std::string GetRealPath(platform::Machine& machine, const std::string& path) {
  std::string name = path;
  if (name.find(kProgramFilesVariable) != std::string::npos) {
    const std::string variable = std::string(kProgramFilesVariable) + "\\";
    const std::size_t at = name.find(variable);
    if (at != std::string::npos) name.replace(at, variable.size(), GetProgramDir(machine));
  }
  if (name.find("\\\\") != std::string::npos || name.find_first_of("*?") != std::string::npos ||
      !machine.files.FileExists(name)) {
    return std::string();
  }
  // From the file up to the drive, each component as the directory lists it.
  std::string result;
  for (;;) {
    const auto found = machine.files.FindFirst(name);
    if (!found) break;  // a drive root lists no entry of its own
    result = "\\" + found->name + result;
    std::string folder = FolderPart(name);
    // A path that cannot be cut shorter would be looked up for ever.
    if (folder.size() >= name.size()) break;
    name = std::move(folder);
    if (name.size() <= 2) break;
  }
  return DrivePart(name) + result;
}

}  // namespace qm::detect
