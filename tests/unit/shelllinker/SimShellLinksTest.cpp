// What only the simulated machine can play: the refusals of a real Windows that Wine does not
// make, and the special folders a test sets.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/SimMachine.h"
#include "shelllinker/ShellLinker.h"
#include "tests/support/ShellLinkReader.h"

namespace qm::shelllinker::test {

namespace {

const char kLink[] = "C:\\Links\\Tool.lnk";

class SimShellLinksTest : public ::testing::Test {
 protected:
  SimShellLinksTest() { machine.files.CreateDirectories("C:\\Links"); }
  platform::sim::SimMachine machine;
};

// Windows refuses to open a read-only file for writing, so Save fails; Wine writes it anyway.
TEST_F(SimShellLinksTest, AReadOnlyLinkIsNotReplaced) {
  ASSERT_TRUE(CreateLink(machine.shell, "Tool", "C:\\Links", "C:\\Apps\\Tool.exe", "", "First"));
  machine.files.SetReadOnly(kLink, true);
  EXPECT_FALSE(CreateLink(machine.shell, "Tool", "C:\\Links", "C:\\Apps\\Tool.exe", "", "Second"));
  EXPECT_EQ(qm::test::ReadShellLink(machine.ReadFile(kLink)).description, "First");
}

// The save that fails deletes its file, as Wine's does: no cut link, also where one was.
TEST_F(SimShellLinksTest, AFullDiskFailsTheSaveAndLeavesNoCutLink) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier link" : "a new link");
    if (earlier) machine.files.SeedFile(kLink, "an earlier link");
    machine.files.SetDriveCapacity('C', machine.files.UsedBytes('C') + 100);
    EXPECT_FALSE(CreateLink(machine.shell, "Tool", "C:\\Links", "C:\\Apps\\Tool.exe", "", ""));
    EXPECT_FALSE(machine.files.FileExists(kLink));
    machine.files.SetDriveCapacity('C', -1);
  }
}

TEST_F(SimShellLinksTest, ATestSetsAndRemovesSpecialFolders) {
  machine.shell.SetSpecialFolder(platform::kCsidlDesktopDirectory, "D:\\Desk");
  machine.shell.RemoveSpecialFolder(platform::kCsidlCommonStartMenu);
  EXPECT_EQ(GetSpecialFolder(machine.shell, platform::kCsidlDesktopDirectory), "D:\\Desk");
  EXPECT_EQ(GetSpecialFolder(machine.shell, platform::kCsidlCommonStartMenu), "");
  EXPECT_EQ(GetSpecialFolder(machine.shell, platform::kCsidlAppData),
            "C:\\users\\root\\AppData\\Roaming");
}

}  // namespace

}  // namespace qm::shelllinker::test
