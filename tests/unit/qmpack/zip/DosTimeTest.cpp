#include <gtest/gtest.h>

#include "tools/qmpack/zip/DosTime.h"

namespace qm::qmpack {
namespace {

TEST(DosTime, EncodesUtcTimesInTheDosRange) {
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
