#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/Win32Programs.h"
#include "platform/win32/WinApi.h"

namespace qm::platform::win32 {
namespace {

using namespace std::chrono_literals;

std::string OwnPath() {
  std::string path(MAX_PATH, '\0');
  path.resize(GetModuleFileNameA(nullptr, path.data(), MAX_PATH));
  return path;
}

// Waits as the setup does, but gives up after a while so that a wait that never ends fails.
bool WaitsForTheEnd(StartedProgram& program) {
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (program.Running() && std::chrono::steady_clock::now() < giveUp) {
    program.WaitForEndOrMessage();
  }
  return !program.Running();
}

class Win32ProgramsTest : public ::testing::Test {
 protected:
  ShellLibraries libraries;
  Win32Programs programs{libraries};
  std::string system = programs.SystemFolder();
};

TEST_F(Win32ProgramsTest, TheSystemFolderExistsAndEndsWithoutABackslash) {
  ASSERT_FALSE(system.empty());
  EXPECT_NE(system.back(), '\\');
  const DWORD attributes = GetFileAttributesA(system.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(Win32ProgramsTest, LoadsALibraryByItsFullPathAndLooksUpItsExports) {
  const auto shell32 = programs.LoadLibrary(system + "\\shell32.dll");
  ASSERT_NE(shell32, nullptr);
  EXPECT_TRUE(shell32->HasExport("ShellExecuteExA"));
  EXPECT_FALSE(shell32->HasExport("DllRegisterServerX"));

  EXPECT_EQ(programs.LoadLibrary(system + "\\no-such-library.dll"), nullptr);
  std::ofstream("C:\\not-a-library.dll") << "MZ, but only text";
  EXPECT_EQ(programs.LoadLibrary("C:\\not-a-library.dll"), nullptr);
}

TEST_F(Win32ProgramsTest, AProgramThatEndsWithCode259IsSeenToEnd) {
  // 259 is STILL_ACTIVE: a wait on the exit code would never end.
  const auto cmd = programs.StartHidden(system + "\\cmd.exe", "/c exit 259");
  ASSERT_NE(cmd, nullptr);
  EXPECT_TRUE(WaitsForTheEnd(*cmd));
}

TEST_F(Win32ProgramsTest, TheProgramInheritsTheCurrentFolder) {
  CreateDirectoryA("C:\\qm-current", nullptr);
  DeleteFileA("C:\\qm-current\\cd.txt");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\qm-current"));
  const auto cmd = programs.StartHidden(system + "\\cmd.exe", "/c cd > cd.txt");
  ASSERT_NE(cmd, nullptr);
  ASSERT_TRUE(WaitsForTheEnd(*cmd));
  std::ifstream in("C:\\qm-current\\cd.txt");
  std::string folder;
  std::getline(in, folder);
  EXPECT_EQ(folder.substr(0, folder.find_last_not_of("\r ") + 1), "C:\\qm-current");
  SetCurrentDirectoryA("C:\\");
}

TEST_F(Win32ProgramsTest, TheWaitWakesForAMessageWhileTheProgramRuns) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  const auto self = programs.StartHidden(
      OwnPath(), "--gtest_also_run_disabled_tests --gtest_filter=Helper.DISABLED_RunsThreeSeconds");
  ASSERT_NE(self, nullptr);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0));
  self->WaitForEndOrMessage();
  EXPECT_TRUE(self->Running());
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_TRUE(WaitsForTheEnd(*self));
}

TEST_F(Win32ProgramsTest, AProgramThatCannotStartGivesNothingAndShowsNothing) {
  EXPECT_EQ(programs.StartHidden(system + "\\no-such-program.exe", ""), nullptr);
}

// Run only as the child of the wait test.
TEST(Helper, DISABLED_RunsThreeSeconds) { std::this_thread::sleep_for(3s); }

}  // namespace
}  // namespace qm::platform::win32
