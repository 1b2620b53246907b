/*
 * Tests CreateLink, the short way to make a shortcut: it takes a link name, a folder, a target,
 * arguments and a description, and fills in the other settings itself. Each test creates a link
 * through the fixture's shell, then reads the saved file back and compares its fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "shelllinker/ShellLinker.h"
#include "tests/unit/shelllinker/ShellLinkerFixture.h"

namespace qm::shelllinker::test {

namespace {

TEST_F(ShellLinkerTest, CreateLinkWritesNameDotLnkWithTheUsualSettings) {
  ASSERT_TRUE(CreateLink(Shell(), "Tool", Folder(), "C:\\Apps\\Tool.exe", "-a", "Runs the tool"));
  const std::string path = InFolder("Tool.lnk");
  ASSERT_TRUE(Files().FileExists(path));
  EXPECT_EQ(Files().ListFolder(Folder()).size(), 1u);

  const auto link = ReadLink(path);
  EXPECT_EQ(link.target, "C:\\Apps\\Tool.exe");
  EXPECT_EQ(link.workingFolder, "C:\\Apps\\");
  // The icon is the first one in the target itself, as no icon is passed in.
  EXPECT_EQ(link.iconFile, "C:\\Apps\\Tool.exe");
  EXPECT_EQ(link.iconIndex, 0);
  EXPECT_EQ(link.arguments, "-a");
  EXPECT_EQ(link.description, "Runs the tool");
  EXPECT_EQ(link.hotKey, 0);
  EXPECT_EQ(link.showCommand, 1u);
}

// The working folder is the target's folder part: up to its last backslash or colon.
TEST_F(ShellLinkerTest, CreateLinkStartsInTheTargetsFolder) {
  const struct {
    const char* target;
    const char* workingFolder;
  } cases[] = {
      {"C:\\Tool.exe", "C:\\"},
      {"C:\\Program Files\\Velko\\Quillmark\\Quillmark.Exe",
       "C:\\Program Files\\Velko\\Quillmark\\"},
      {"D:Tool.exe", "D:"},
      {"Tool.exe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // All cases save to the same Link.lnk, so each one after the first also replaces an existing
    // link.
    ASSERT_TRUE(CreateLink(Shell(), "Link", Folder(), c.target, "", ""));
    const auto link = ReadLink(InFolder("Link.lnk"));
    EXPECT_EQ(link.workingFolder, c.workingFolder);
    EXPECT_EQ(link.iconFile, c.target);
  }
}

TEST_F(ShellLinkerTest, CreateLinkFailsForAFolderThatDoesNotExist) {
  EXPECT_FALSE(CreateLink(Shell(), "Tool", InFolder("Missing"), "C:\\Apps\\Tool.exe", "", ""));
  // The failed call must not leave the missing folder behind.
  EXPECT_FALSE(Files().DirectoryExists(InFolder("Missing")));
}

}  // namespace

}  // namespace qm::shelllinker::test
