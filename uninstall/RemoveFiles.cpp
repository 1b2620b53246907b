#include "uninstall/RemoveFiles.h"

#include "datafile/PackageNames.h"
#include "uninstall/RemoveFile.h"

namespace qm::uninstall {

void RemoveFiles(platform::FileSystem& files, const TInstallation& installation,
                 TRemovalReport& report) {
  for (const std::string& name : installation.Files) {
    RemoveFile(files, installation.InstallDir + name, report);
  }
  RemoveFile(files, installation.InstallDir + datafile::kLicenseFile, report);
}

}  // namespace qm::uninstall
