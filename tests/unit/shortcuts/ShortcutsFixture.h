#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/MessagePump.h"
#include "common/SetupState.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ShellLinkReader.h"

namespace qm::shortcuts::test {

// The simulated machine's folders as a fresh Wine prefix has them.
inline constexpr char kInstallDir[] = "C:\\Program Files\\Velko\\Quillmark\\";
inline constexpr char kUninstall000[] = "C:\\Program Files\\Velko\\Quillmark\\Uninstall.000";
inline constexpr char kStartMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
inline constexpr char kDesktop[] = "C:\\users\\root\\Desktop";
inline constexpr char kQuickLaunch[] =
    "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
inline constexpr char kProgramGroup[] =
    "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Velko\\Quillmark";

// Counts the times the window's messages are handled, noting the current folder each time, and
// runs what the test sets for the n-th time (counted from 1).
class RecordingPump : public MessagePump {
 public:
  explicit RecordingPump(platform::FileSystem& files) : files_(files) {}
  void ProcessMessages() override;
  // The listing never waits for messages.
  void WaitForMessages(std::uint32_t) override { ADD_FAILURE() << "waited for messages"; }
  bool Terminated() const override { return false; }

  std::vector<std::string> currentFolders;
  std::size_t runAt = 0;
  std::function<void()> action;

 private:
  platform::FileSystem& files_;
};

class ShortcutsTest : public ::testing::Test {
 protected:
  // An installed Outlook Express product in kInstallDir.
  ShortcutsTest();

  // The link file read back through the file format.
  qm::test::ShellLinkContents ReadLink(const std::string& path);
  // A record of Uninstall.000; nothing when the file or the record is not there.
  std::optional<std::string> ReadRecord(const std::string& ident);
  // The names in the folder, in the file system's order.
  std::vector<std::string> NamesIn(const std::string& folder);

  platform::sim::SimMachine sim;
  SetupState state;
  RecordingPump pump{sim.files};
};

}  // namespace qm::shortcuts::test
