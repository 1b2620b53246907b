#include "uninstall/RemoveAutoStart.h"

#include "install/RegistryNames.h"
#include "install/WrittenValues.h"
#include "platform/TRegistry.h"
#include "platform/Windows1252.h"
#include "uninstall/RegistryReads.h"

namespace qm::uninstall {

void RemoveAutoStart(platform::Machine& machine, const TInstallation& installation,
                     TRemovalReport& report) {
  using platform::RootKey;
  const auto data = ReadStringValue(machine.registry, RootKey::LocalMachine, install::kRunKey,
                                    install::kAutoStartValue);
  // Paths name files without regard to case; the quotes are the setup's.
  if (!data || !platform::SameText(*data, install::QuotedPath(InstalledProgram(installation)))) {
    return;
  }
  platform::TRegistry reg(machine.registry);
  reg.SetRootKey(RootKey::LocalMachine);
  if (!reg.OpenKey(install::kRunKey, false) || !reg.DeleteValue(install::kAutoStartValue)) {
    report.NotRemoved(KeyDisplayName(RootKey::LocalMachine, install::kRunKey) + " (value " +
                      install::kAutoStartValue + ")");
  }
}

}  // namespace qm::uninstall
