#include "base/Windows1252.h"

#include <array>
#include <utility>

#include "base/HexDigits.h"

namespace qm::platform {
namespace {

// Code points of 0x80..0x9F; the undefined bytes hold their own value.
constexpr std::array<char32_t, 32> kHighBytes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<std::uint8_t, 256> BuildFoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 0x20);
  // The small accented letters a-grave .. thorn sit 0x20 above their capitals; 0xF7 is the
  // division sign, and sharp s (0xDF) and micro (0xB5) have no capital in this code page.
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<std::uint8_t>(c - 0x20);
  }
  table[0x9A] = 0x8A;  // s caron
  table[0x9C] = 0x8C;  // oe ligature
  table[0x9E] = 0x8E;  // z caron
  table[0xFF] = 0x9F;  // y diaeresis
  return table;
}

constexpr std::array<std::uint8_t, 256> kFoldTable = BuildFoldTable();

bool IsUndefinedByte(std::uint8_t byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The next code point of UTF-8 text and its length; none for bytes that are not UTF-8
// (a bad lead or continuation byte, a cut sequence, an overlong form, a surrogate, or a value
// beyond U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> NextCodePoint(std::string_view utf8,
                                                              std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(utf8[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > utf8.size()) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(utf8[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, length};
}

// Built by appending: GCC 12 warns wrongly about chains of string additions at -O2 (GCC bug
// 105329).
std::string NotUtf8(std::string_view utf8) {
  std::string problem = "\"";
  problem.append(utf8).append("\" is not UTF-8 text");
  return problem;
}

std::string NoForm(char32_t c, std::string_view character) {
  std::string problem = "the character U+";
  problem.append(HexDigits(static_cast<std::uint32_t>(c), 4, HexLetters::Upper))
      .append(" '")
      .append(character)
      .append("' has no Windows-1252 form");
  return problem;
}

}  // namespace

char32_t Windows1252ToCodePoint(std::uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighBytes[byte - 0x80] : byte;
}

std::optional<std::uint8_t> CodePointToWindows1252(char32_t codePoint, Windows1252Range range) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<std::uint8_t>(codePoint);
  }
  for (std::size_t i = 0; i < kHighBytes.size(); ++i) {
    if (kHighBytes[i] != codePoint) continue;
    const auto byte = static_cast<std::uint8_t>(0x80 + i);
    if (IsUndefinedByte(byte) && range == Windows1252Range::Defined) return std::nullopt;
    return byte;
  }
  return std::nullopt;
}

std::uint8_t FoldCase(std::uint8_t c) { return kFoldTable[c]; }

std::string FoldText(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldCase(static_cast<std::uint8_t>(c)));
  return folded;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<std::uint8_t>(a[i])) != FoldCase(static_cast<std::uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

Windows1252Conversion ConvertUtf8ToWindows1252(std::string_view utf8, Windows1252Range range) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto next = NextCodePoint(utf8, i);
    if (!next) return {std::nullopt, NotUtf8(utf8)};
    const auto [codePoint, length] = *next;
    const auto byte = CodePointToWindows1252(codePoint, range);
    if (!byte) {
      return {std::nullopt, NoForm(codePoint, utf8.substr(i, length))};
    }
    out += static_cast<char>(*byte);
    i += length;
  }
  return {std::move(out), {}};
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, Windows1252Range range) {
  return ConvertUtf8ToWindows1252(utf8, range).text;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  for (const char ch : text) AppendUtf8(out, Windows1252ToCodePoint(static_cast<std::uint8_t>(ch)));
  return out;
}

}  // namespace qm::platform
