// COM on the calling thread is left as the caller had it, on every path through the link writer.
#include <windows.h>
// After windows.h.
#include <objbase.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/ShellLibraries.h"
#include "shelllinker/ShellLinker.h"
#include "tests/unit/shelllinker/ShellLinkerFixture.h"

namespace qm::shelllinker::test {

namespace {

// Whether this thread has COM, leaving it as it was: an initialisation there only nests.
bool ComInitialised() {
  const platform::win32::ShellLibraries libraries;
  const platform::win32::ComScope probe(libraries);
  return probe.Result() == S_FALSE;
}

TEST_F(ShellLinkerTest, LeavesComAsTheCallerHadIt) {
  const struct {
    const char* name;
    std::string linkPath;
    bool saved;
  } paths[] = {
      {"saved", InFolder("Tool.lnk"), true},
      {"missing folder", InFolder("Missing\\Tool.lnk"), false},
      {"path too long", Folder() + "\\" + std::string(300, 'a') + ".lnk", false},
  };
  for (const bool callerHasCom : {false, true}) {
    const platform::win32::ShellLibraries libraries;
    std::optional<platform::win32::ComScope> caller;
    if (callerHasCom) caller.emplace(libraries);
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(path.name) + (callerHasCom ? ", caller has COM" : ""));
      EXPECT_EQ(
          CreateShellLink(Shell(), path.linkPath, "C:\\Apps\\Tool.exe", "", "", "", "", 0, 0, 0),
          path.saved);
      EXPECT_EQ(ComInitialised(), callerHasCom);
    }
  }
}

}  // namespace

}  // namespace qm::shelllinker::test
