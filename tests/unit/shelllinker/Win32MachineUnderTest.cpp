#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"
#include "tests/unit/shelllinker/MachineUnderTest.h"

namespace qm::shelllinker::test {

namespace {

class Win32MachineUnderTest : public MachineUnderTest {
 public:
  platform::Shell& Shell() override { return shell_; }
  platform::FileSystem& Files() override { return files_; }

 private:
  platform::win32::ShellLibraries libraries_;
  platform::win32::Win32Shell shell_{platform::win32::ReadWindowsVersion(), libraries_};
  platform::win32::Win32FileSystem files_;
};

}  // namespace

std::unique_ptr<MachineUnderTest> MakeMachineUnderTest() {
  return std::make_unique<Win32MachineUnderTest>();
}

}  // namespace qm::shelllinker::test
