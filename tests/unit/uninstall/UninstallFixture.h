#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MessagePump.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSelfRemoval.h"
#include "uninstall/Installation.h"

namespace qm::uninstall::test {

// A pump whose waits pass on the simulated clock.
class ClockedPump : public MessagePump {
 public:
  explicit ClockedPump(platform::sim::SimSystem& system) : system_(system) {}
  void ProcessMessages() override { ++processed; }
  void WaitForMessages(std::uint32_t ms) override { system_.AdvanceTicks(ms); }
  bool Terminated() const override { return false; }
  int processed = 0;

 private:
  platform::sim::SimSystem& system_;
};

enum class Target { OutlookExpress, Outlook };

// A simulated machine with Velko Quillmark installed as the setup leaves it, and the uninstaller
// in the destination folder with the package's file list in it.
class UninstallTest : public ::testing::Test {
 public:
  static constexpr char kInstallDir[] = "C:\\Program Files\\Velko\\Quillmark\\";
  static constexpr char kGroup[] =
      "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Velko\\"
      "Quillmark";
  static constexpr char kTempDir[] = "C:\\users\\root\\Temp\\";
  static constexpr char kOutlookExpressExe[] = "C:\\Program Files\\Outlook Express\\msimn.exe";
  // The demo component's class, which its DllRegisterServer registers under HKEY_CLASSES_ROOT.
  static constexpr char kComponentClass[] = "CLSID\\{6F3C2B1A-5D4E-4A7B-9C8D-0E1F2A3B4C5D}";

  UninstallTest();

  // Installs the package for the target with the setup's own routines, every shortcut ticked:
  // the files of PackageFiles, for Outlook also Quillmark.Dll (a library exporting both
  // registration functions, which regsvr32 registers under HKEY_CLASSES_ROOT), and the
  // uninstaller with the package's file list.
  void Install(Target target);
  // The paths of the package's archive; the uninstaller's list names their last parts.
  std::vector<std::string> PackageFiles(Target target) const;
  void SetFileList(const std::vector<std::string>& names);

  std::string InDir(const std::string& name) const { return kInstallDir + name; }
  std::string DesktopLink() const;
  // Runs the uninstaller as the system starts it from the list of installed programs, then the
  // copy it started, as that copy (with the copy's own path and current folder).
  int RunInFolder();
  int RunCopy();
  // The user answers Yes and the copy runs: the copy's exit code.
  int Uninstall();
  std::vector<std::string> BoxTexts() const;

  platform::sim::SimMachine sim;
  platform::sim::SimSelfRemoval selfRemoval{sim.files};
  ClockedPump pump{sim.system};
  std::vector<std::uint8_t> uninstallerBytes;
};

}  // namespace qm::uninstall::test
