#include "detect/GetFixedDrives.h"

namespace qm::detect {

std::vector<std::string> GetFixedDrives(platform::FileSystem& files) {
  std::vector<std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (files.GetDriveType(root) == platform::DriveType::Fixed) drives.push_back(root);
  }
  return drives;
}

}  // namespace qm::detect
