#include <gtest/gtest.h>

#include <string>

#include "shelllinker/ShellLinker.h"
#include "tests/unit/shelllinker/ShellLinkerFixture.h"

namespace qm::shelllinker::test {

namespace {

// The folders the setup asks for, as a fresh Wine prefix has them and the simulated machine
// copies them.
TEST_F(ShellLinkerTest, GetSpecialFolderGivesTheShellsFolders) {
  const struct {
    int csidl;
    const char* path;
  } cases[] = {
      {platform::kCsidlPrograms,
       "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {platform::kCsidlDesktopDirectory, "C:\\users\\root\\Desktop"},
      {platform::kCsidlCommonStartMenu, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {platform::kCsidlAppData, "C:\\users\\root\\AppData\\Roaming"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csidl);
    EXPECT_EQ(GetSpecialFolder(Shell(), c.csidl), c.path);
    EXPECT_TRUE(Files().DirectoryExists(c.path));
  }
}

// CSIDL_ALTSTARTUP, which the system leaves without a folder, and a number no CSIDL has.
TEST_F(ShellLinkerTest, GetSpecialFolderGivesNothingForAFolderTheSystemLacks) {
  for (const int csidl : {0x1D, 0x7F}) {
    SCOPED_TRACE(csidl);
    EXPECT_EQ(GetSpecialFolder(Shell(), csidl), "");
  }
}

}  // namespace

}  // namespace qm::shelllinker::test
