#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ShellLinkReader.h"
#include "tests/unit/shelllinker/MachineUnderTest.h"

namespace qm::shelllinker::test {

// Each test writes its links into a new empty folder of its own below C:\QuillmarkLinks.
class ShellLinkerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  platform::Shell& Shell() { return machine_->Shell(); }
  platform::FileSystem& Files() { return machine_->Files(); }
  // The test's folder, without a trailing backslash, and a path inside it.
  const std::string& Folder() const { return folder_; }
  std::string InFolder(const std::string& name) const { return folder_ + "\\" + name; }

  std::vector<std::uint8_t> FileBytes(const std::string& path);
  // The link file read back through the format, past the shell's own reading of it.
  qm::test::ShellLinkContents ReadLink(const std::string& path);

 private:
  std::unique_ptr<MachineUnderTest> machine_ = MakeMachineUnderTest();
  std::string folder_;
};

}  // namespace qm::shelllinker::test
