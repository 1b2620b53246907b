#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/LineList.h"

namespace qm::datafile {
namespace {

using Lines = std::vector<std::string>;

TEST(LineListTest, EveryLineEndsInCrLfTheLastOneToo) {
  EXPECT_EQ(JoinLines({"C:\\a.Lnk", "C:\\b.Lnk"}), "C:\\a.Lnk\r\nC:\\b.Lnk\r\n");
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

TEST(LineListTest, LinesEndAsAStringListEndsThem) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\n\r", {"a", ""}},  // LF then a CR alone: two line ends
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(LineListTest, SplittingUndoesJoining) {
  const Lines lines = {"C:\\Programs\\Velko\\Quillmark", "", "x y"};
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

}  // namespace
}  // namespace qm::datafile
