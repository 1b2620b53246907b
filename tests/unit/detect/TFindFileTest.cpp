#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "detect/TFindFile.h"
#include "platform/host/HostFileSystem.h"
#include "platform/sim/SimFileSystem.h"

namespace qm::detect::test {
namespace {

using Report = std::pair<std::string, std::string>;  // folder, file name

class TFindFileTest : public ::testing::Test {
 protected:
  TFindFileTest() {
    for (const char* path :
         {"C:\\T\\b.txt", "C:\\T\\MSIMN.EXE", "C:\\T\\A\\msimn.exe", "C:\\T\\A\\Deep\\Msimn.exe",
          "C:\\T\\B\\msimn.exe", "C:\\T\\.hidden\\msimn.exe", "C:\\T\\C\\msimn.exe\\inside.txt",
          "C:\\T\\Sys\\msimn.exe", "C:\\msimn.exe"}) {
      files.SeedFile(path, "MZ");
    }
    files.SetAttributes("C:\\T\\Sys", platform::kAttrHidden | platform::kAttrSystem);
    finder.Filename = "MSIMN.EXE";
    finder.OnFound = [this](TFindFile& sender, const std::string& folder,
                            const platform::FindData& file) {
      reports.emplace_back(folder, file.name);
      if (stopAfter != 0 && reports.size() == stopAfter) sender.Stop();
    };
  }

  std::vector<Report> Find(const std::string& location) {
    reports.clear();
    finder.Location = location;
    finder.Start();
    return reports;
  }

  platform::sim::SimFileSystem files;
  TFindFile finder{files};
  std::vector<Report> reports;
  std::size_t stopAfter = 0;
};

TEST_F(TFindFileTest, DepthFirstWithEachFoldersFilesBeforeItsSubfolders) {
  const std::vector<Report> expected = {
      {"C:\\T", "MSIMN.EXE"},    {"C:\\T\\A", "msimn.exe"},   {"C:\\T\\A\\Deep", "Msimn.exe"},
      {"C:\\T\\B", "msimn.exe"}, {"C:\\T\\Sys", "msimn.exe"},
  };
  // The trailing backslash of a folder is not reported; hidden and system folders are walked,
  // names beginning with "." are not, and a folder of the name is no file.
  EXPECT_EQ(Find("C:\\T\\"), expected);
  EXPECT_EQ(Find("C:\\T"), expected);
}

TEST_F(TFindFileTest, DriveRootKeepsItsBackslash) {
  stopAfter = 1;
  EXPECT_EQ(Find("C:\\"), (std::vector<Report>{{"C:\\", "msimn.exe"}}));
}

TEST_F(TFindFileTest, StopEndsTheWalkAndTheNextStartBeginsAfresh) {
  stopAfter = 1;
  EXPECT_EQ(Find("C:\\T"), (std::vector<Report>{{"C:\\T", "MSIMN.EXE"}}));
  EXPECT_TRUE(finder.Stopped());
  // Stopped inside a subfolder: neither its subfolders nor the later siblings are visited.
  stopAfter = 2;
  EXPECT_EQ(Find("C:\\T"),
            (std::vector<Report>{{"C:\\T", "MSIMN.EXE"}, {"C:\\T\\A", "msimn.exe"}}));
}

TEST_F(TFindFileTest, EmptyLocationSearchesNowhere) {
  ASSERT_EQ(files.CurrentFolder(), "C:\\");  // which holds a msimn.exe
  EXPECT_TRUE(Find("").empty());
  EXPECT_TRUE(Find("C:\\Missing").empty());
}

TEST(TFindFileOnTheHost, WalksPosixFoldersWithoutFollowingLinks) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm-find-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{root};
  for (const char* relative : {"a/MSIMN.EXE", "a/b/msimn.exe", ".git/msimn.exe", "c/x.txt"}) {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << "MZ";
  }
  // A link back up would make the walk endless if it were followed.
  std::filesystem::create_directory_symlink(root, root / "a" / "loop");

  platform::host::HostFileSystem files;
  TFindFile finder(files, '/');
  finder.Filename = "msimn.exe";
  std::vector<Report> reports;
  finder.OnFound = [&](TFindFile&, const std::string& folder, const platform::FindData& file) {
    reports.emplace_back(folder, file.name);
  };
  finder.Location = root.string() + "/";
  finder.Start();
  EXPECT_EQ(reports, (std::vector<Report>{{root.string() + "/a", "MSIMN.EXE"},
                                          {root.string() + "/a/b", "msimn.exe"}}));
}

}  // namespace
}  // namespace qm::detect::test
