#include "uninstall/UnregisterComponent.h"

#include <algorithm>

#include "datafile/PackageNames.h"
#include "install/RegisterOCX.h"
#include "platform/Windows1252.h"

namespace qm::uninstall {

void UnregisterComponent(platform::Machine& machine, MessagePump& pump,
                         const TInstallation& installation, TRemovalReport& report) {
  // A library of that name that the package did not install is not the package's to unregister.
  if (std::none_of(installation.Files.begin(), installation.Files.end(), [](const std::string& f) {
        return platform::SameText(f, datafile::kComponentFile);
      })) {
    return;
  }
  const std::string library = installation.InstallDir + datafile::kComponentFile;
  if (!machine.files.FileExists(library)) return;
  if (install::UnregisterOCX(machine, pump, library) == install::Unregistration::NotStarted) {
    report.NotRemoved("The registration of " + library);
  }
}

}  // namespace qm::uninstall
