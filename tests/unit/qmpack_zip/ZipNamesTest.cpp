#include <gtest/gtest.h>

#include "tools/qmpack/zip/DosTime.h"
#include "tools/qmpack/zip/EntryNames.h"

namespace qm::qmpack {
namespace {

TEST(EntryNames, AcceptsOrdinaryPaths) {
  // Near misses: a device name counts only when it is the whole part before the first dot, so con2
  // and nul-device pass, and so do COM0 and LPT10.
  for (const char* ok : {"Quillmark.Exe", "docs/Read Me.txt", "a/b/c/d.dll", "con2.txt", "COM0.txt",
                         "LPT10", "x.exe.bak", "caf\xE9.txt", "nul-device.txt", "Uninstall.001",
                         "License.Rtf.txt", ".hidden"}) {
    EXPECT_EQ(EntryNameProblem(ok), "") << ok;
  }
}

TEST(EntryNames, RefusesWhatTheSetupCannotInstall) {
  // Each part of a path is checked, so "dir./x.exe" fails for its folder. A space does not hide a
  // device: "COM1 .txt" is reserved, while "COM1 " is refused for its ending.
  struct Case {
    const char* path;
    const char* problem;
  } cases[] = {
      {"", "empty"},
      {"a//b.txt", "empty"},
      {"a/", "empty"},
      {"../x.exe", "\"..\""},
      {"a/./x.exe", "\".\""},
      {"a/..", "\"..\""},
      {"C:x.exe", "character :"},
      {"x.txt:evil", "character :"},
      {"x.exe::$DATA", "character :"},
      {"..\\x.exe", "character \\"},
      {"a\x01.txt", "control"},
      {"a\x7F.txt", "control"},
      {"a<b", "character <"},
      {"a>b", "character >"},
      {"a\"b", "character \""},
      {"a|b", "character |"},
      {"a?b", "character ?"},
      {"a*b", "character *"},
      {"CON", "reserved"},
      {"sub/nul.txt", "reserved"},
      {"COM1 ", "dot or a space"},
      {"COM1 .txt", "reserved"},
      {"lpt9.dll", "reserved"},
      {"Aux.", "dot or a space"},
      {"prn.a.b", "reserved"},
      {"x.exe.", "dot or a space"},
      {"x.exe ", "dot or a space"},
      {"dir./x.exe", "dot or a space"},
      {"Uninstall.000", "itself"},
      {"sub/LICENSE.RTF", "itself"},
  };
  for (const Case& c : cases) {
    const std::string problem = EntryNameProblem(c.path);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
  }
}

TEST(DosTime, EncodesUtcTimesInTheDosRange) {
  // The date is years since 1980, month and day; the time is hours, minutes and half seconds, so
  // second 59 gives 29. Times outside 1980 to 2107 are clamped to the nearest end. The input needs
  // 64 bits, as 9999999999 does not fit in 32.
  struct Case {
    std::int64_t unix;
    std::uint16_t date, time;
  } cases[] = {
      {315532800, (0 << 9) | (1 << 5) | 1, 0},                               // 1980-01-01
      {0, (0 << 9) | (1 << 5) | 1, 0},                                       // before: clamped
      {1709214331, (44 << 9) | (2 << 5) | 29, (13 << 11) | (45 << 5) | 15},  // 2024-02-29 13:45:31
      {951868799, (20 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29},   // 2000-02-29 23:59:59
      {4354819199, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {9999999999, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    const DosTime t = ToDosTime(c.unix);
    EXPECT_EQ(t.date, c.date) << c.unix;
    EXPECT_EQ(t.time, c.time) << c.unix;
  }
}

}  // namespace
}  // namespace qm::qmpack
