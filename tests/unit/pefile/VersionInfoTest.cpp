#include "pefile/VersionInfo.h"

#include <gtest/gtest.h>

#include <map>

#include "pefile/PeChecksum.h"

namespace qm::pefile {
namespace {

TEST(FixedVersion, ParsesOneToFourDottedNumbers) {
  struct Case {
    const char* text;
    std::uint32_t ms, ls;
  } cases[] = {
      {"1.2.3.4", 0x00010002, 0x00030004},
      {"2.5", 0x00020005, 0},
      {"7", 0x00070000, 0},
      {"65535.0.0.65535", 0xFFFF0000, 0x0000FFFF},
      {"65536.1", 0, 0},
      {"1.2.3.4.5", 0, 0},
      {"1..2", 0, 0},
      {"1.2.", 0, 0},
      {".1", 0, 0},
      {"2.1 beta", 0, 0},
      {"", 0, 0},
      {"0000001.2", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FixedVersion v = ParseFixedVersion(c.text);
    EXPECT_EQ(v.ms, c.ms);
    EXPECT_EQ(v.ls, c.ls);
  }
}

TEST(Cp1252, MapsTheHighHalfToUnicode) {
  EXPECT_EQ(Cp1252ToUtf16("Microsoft\xAE Outlook"), u"Microsoft\u00AE Outlook");
  EXPECT_EQ(Cp1252ToUtf16("\x80\x9F\xE9\x81"), u"\u20AC\u0178\u00E9\u0081");
}

// An independent walk of the version tree: every node's length must fit in its parent, and the
// strings are collected by key.
struct Walk {
  const std::vector<std::uint8_t>& b;
  std::map<std::u16string, std::u16string> strings;
  std::vector<std::u16string> keys;

  std::uint16_t U16(std::size_t at) const { return b.at(at) | b.at(at + 1) << 8; }

  void Node(std::size_t at, std::size_t end) {
    const std::size_t length = U16(at);
    ASSERT_GE(length, 6u);
    ASSERT_LE(at + length, end);
    const std::size_t valueLength = U16(at + 2);
    const bool text = U16(at + 4) == 1;
    std::u16string key;
    std::size_t p = at + 6;
    for (; U16(p) != 0; p += 2) key += static_cast<char16_t>(U16(p));
    keys.push_back(key);
    p = (p + 2 + 3) & ~std::size_t{3};
    if (text && valueLength > 0) {
      std::u16string value;
      for (std::size_t i = 0; i + 1 < valueLength; ++i)
        value += static_cast<char16_t>(U16(p + 2 * i));
      EXPECT_EQ(U16(p + 2 * (valueLength - 1)), 0);
      strings[key] = value;
      p += 2 * valueLength;
    } else {
      p += valueLength;
    }
    for (p = (p + 3) & ~std::size_t{3}; p < at + length; p = (p + 3) & ~std::size_t{3}) {
      Node(p, at + length);
      if (::testing::Test::HasFatalFailure()) return;
      p += U16(p);
    }
  }
};

TEST(VersionInfo, HoldsTheTextsAndTheFixedNumbers) {
  const VersionTexts texts{"Velko Quillmark", "Velko Quillmark Setup", "2.5.1",
                           "Velko Solutions Ltd."};
  const std::vector<std::uint8_t> b = BuildVersionInfo(texts, 0x0409);
  Walk walk{b, {}, {}};
  walk.Node(0, b.size());
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(walk.keys[0], u"VS_VERSION_INFO");
  EXPECT_EQ(walk.strings[u"ProductName"], u"Velko Quillmark");
  EXPECT_EQ(walk.strings[u"FileDescription"], u"Velko Quillmark Setup");
  EXPECT_EQ(walk.strings[u"ProductVersion"], u"2.5.1");
  EXPECT_EQ(walk.strings[u"FileVersion"], u"2.5.1");
  EXPECT_EQ(walk.strings[u"CompanyName"], u"Velko Solutions Ltd.");
  EXPECT_NE(std::find(walk.keys.begin(), walk.keys.end(), u"040904E4"), walk.keys.end());
  EXPECT_NE(std::find(walk.keys.begin(), walk.keys.end(), u"Translation"), walk.keys.end());
  // VS_FIXEDFILEINFO follows the key "VS_VERSION_INFO" (6 + 32 bytes, padded to 40).
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(walk.U16(at)) | static_cast<std::uint32_t>(walk.U16(at + 2))
                                                          << 16;
  };
  EXPECT_EQ(walk.U16(2), 52);
  EXPECT_EQ(u32(40), 0xFEEF04BDu);
  EXPECT_EQ(u32(48), 0x00020005u);
  EXPECT_EQ(u32(52), 0x00010000u);
  EXPECT_EQ(u32(56), 0x00020005u);
  EXPECT_EQ(u32(60), 0x00010000u);
}

TEST(PeChecksum, FoldsCarriesSkipsTheFieldAndAddsTheLength) {
  struct Case {
    std::vector<std::uint8_t> file;
    std::size_t field;
    std::uint32_t sum;
  } cases[] = {
      {{1, 0, 2, 0}, 100, 3 + 4},
      {{0xFF, 0xFF, 2, 0}, 100, 2 + 4},      // 0x10001 folds to 2
      {{1, 0, 9, 9, 9, 9, 2, 0}, 2, 3 + 8},  // the field's four bytes do not count
      {{1, 0, 5}, 100, 6 + 3},               // an odd last byte counts alone
      {std::vector<std::uint8_t>(65538 * 2, 0xFF), 1u << 30, 0xFFFF + 65538 * 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeCheckSum(c.file, c.field), c.sum);
}

}  // namespace
}  // namespace qm::pefile
