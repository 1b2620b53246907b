#include "base/HexDigits.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qm::platform {
namespace {

// printf's own "%0Nx" and "%0NX" are the reference, on every value class: zero, a single digit,
// each digit count up to eight, the top bit, and widths below, at and above the digit count.
TEST(HexDigitsTest, WritesWhatPrintfWrites) {
  const std::uint32_t values[] = {0,          1,          0xA,        0xF,       0x10,
                                  0xAB,       0x1F600,    0xFFFF,     0x10000,   0xC0DE,
                                  0x7FFFFFFF, 0x80000000, 0xDEADBEEF, 0xFFFFFFFF};
  for (const std::uint32_t value : values) {
    for (int width = 0; width <= 10; ++width) {
      char lower[16];
      char upper[16];
      std::snprintf(lower, sizeof lower, "%0*x", width, static_cast<unsigned>(value));
      std::snprintf(upper, sizeof upper, "%0*X", width, static_cast<unsigned>(value));
      EXPECT_EQ(HexDigits(value, width, HexLetters::Lower), lower) << value << " " << width;
      EXPECT_EQ(HexDigits(value, width, HexLetters::Upper), upper) << value << " " << width;
    }
  }
}

}  // namespace
}  // namespace qm::platform
