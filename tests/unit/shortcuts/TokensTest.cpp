#include <gtest/gtest.h>

#include <string>

#include "shortcuts/Tokens.h"

namespace qm::shortcuts {
namespace {

TEST(GetToken, FieldsBetweenSeparators) {
  const struct {
    const char* text;
    const char* separator;
    std::size_t field;
    const char* expected;
  } cases[] = {
      {"a;b;", ";", 1, "a"}, {"a;b;", ";", 2, "b"},     {"a;b;", ";", 3, ""},
      {"a;b;", ";", 4, ""},  {"a;b", ";", 2, "b"},  // the last field needs no separator after it
      {"a;b", ";", 3, ""},   {"*.*;", ";", 1, "*.*"},   {"*.exe;*.txt;", ";", 2, "*.txt"},
      {"a;;c", ";", 2, ""},  {"a;;c", ";", 3, "c"},     {";b", ";", 1, ""},
      {";b", ";", 2, "b"},   {"", ";", 1, ""},          {"abc", ";", 1, "abc"},
      {"abc", ";", 0, ""},   {"a::b::c", "::", 2, "b"}, {"a;b", "", 1, "a;b"},
      {"a;b", "", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.separator + " / " + std::to_string(c.field));
    EXPECT_EQ(GetToken(c.text, c.separator, c.field), c.expected);
  }
}

// Longer texts than 8-bit positions can count, and fields past the 255th.
TEST(GetToken, TextsOfAnyLength) {
  const std::string longField(300, 'x');
  EXPECT_EQ(GetToken(longField + ";y", ";", 1), longField);
  EXPECT_EQ(GetToken(longField + ";y", ";", 2), "y");
  std::string many;
  for (int i = 1; i <= 300; ++i) many += std::to_string(i) + ";";
  EXPECT_EQ(GetToken(many, ";", 256), "256");
  EXPECT_EQ(GetToken(many, ";", 300), "300");
  EXPECT_EQ(GetToken(many, ";", 301), "");
  EXPECT_EQ(GetToken(many, ";", 302), "");
}

TEST(Occurs, CountsOneCharacterPieces) {
  const struct {
    const char* sub;
    const char* text;
    std::size_t expected;
  } cases[] = {
      {";", "*.*;", 1},  // the pattern list with its appended separator
      {";", "*.exe;*.txt;", 2}, {";", ";;;", 3},    {";", "", 0},
      {";", "abc", 0},          {"a", "banana", 3}, {"A", "banana", 0},  // case respected
      {"an", "banana", 0},  // longer than one character: never matches
      {"", "banana", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sub) + " in " + c.text);
    EXPECT_EQ(Occurs(c.sub, c.text), c.expected);
  }
}

}  // namespace
}  // namespace qm::shortcuts
