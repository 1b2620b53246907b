#include "pefile/VersionInfo.h"

#include <string>

#include "base/ByteOrder.h"
#include "base/HexDigits.h"
#include "base/Windows1252.h"

namespace qm::pefile {

using platform::AppendU16;
using platform::AppendU32;
using platform::PadTo;
using platform::PutU16;

namespace {

constexpr std::uint16_t kTypeBinary = 0;
constexpr std::uint16_t kTypeText = 1;

void AppendText(std::vector<std::uint8_t>& b, const std::u16string& text) {
  for (char16_t c : text) AppendU16(b, c);
  AppendU16(b, 0);
}

// One node of the version tree: length, value length, type, key, value, children, each part
// starting on a 32-bit boundary. The length covers everything but the node's own tail padding.
std::vector<std::uint8_t> Node(const std::u16string& key, std::uint16_t type,
                               const std::vector<std::uint8_t>& value, std::uint16_t valueLength,
                               const std::vector<std::vector<std::uint8_t>>& children) {
  std::vector<std::uint8_t> b(6, 0);
  AppendText(b, key);
  PadTo(b, 4);
  b.insert(b.end(), value.begin(), value.end());
  for (const auto& child : children) {
    PadTo(b, 4);
    b.insert(b.end(), child.begin(), child.end());
  }
  PutU16(b, 0, static_cast<std::uint16_t>(b.size()));
  PutU16(b, 2, valueLength);
  PutU16(b, 4, type);
  return b;
}

std::vector<std::uint8_t> StringNode(const std::u16string& key, const std::string& value) {
  const std::u16string text = Cp1252ToUtf16(value);
  std::vector<std::uint8_t> bytes;
  AppendText(bytes, text);
  return Node(key, kTypeText, bytes, static_cast<std::uint16_t>(text.size() + 1), {});
}

std::u16string Hex4(std::uint16_t value) {
  const std::string text = platform::HexDigits(value, 4, platform::HexLetters::Upper);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string Cp1252ToUtf16(const std::string& text) {
  std::u16string result;
  for (char ch : text) {
    // Every Windows-1252 code point lies in the Basic Multilingual Plane.
    result +=
        static_cast<char16_t>(platform::Windows1252ToCodePoint(static_cast<std::uint8_t>(ch)));
  }
  return result;
}

FixedVersion ParseFixedVersion(const std::string& version) {
  std::uint32_t parts[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  std::size_t digits = 0;
  for (char c : version) {
    if (c >= '0' && c <= '9') {
      if (count == 4) return {};
      parts[count] = parts[count] * 10 + (c - '0');
      if (++digits > 5 || parts[count] > 0xFFFF) return {};
    } else if (c == '.' && digits > 0 && count < 3) {
      ++count;
      digits = 0;
    } else {
      return {};
    }
  }
  if (digits == 0) return {};
  return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

std::vector<std::uint8_t> BuildVersionInfo(const VersionTexts& texts, std::uint16_t language) {
  const FixedVersion number = ParseFixedVersion(texts.version);
  std::vector<std::uint8_t> fixed;
  AppendU32(fixed, 0xFEEF04BD);  // signature
  AppendU32(fixed, 0x00010000);  // structure version
  AppendU32(fixed, number.ms);   // file version
  AppendU32(fixed, number.ls);
  AppendU32(fixed, number.ms);  // product version
  AppendU32(fixed, number.ls);
  AppendU32(fixed, 0x3F);     // flags mask
  AppendU32(fixed, 0);        // flags
  AppendU32(fixed, 0x40004);  // VOS_NT_WINDOWS32
  AppendU32(fixed, 1);        // VFT_APP
  AppendU32(fixed, 0);        // subtype
  AppendU32(fixed, 0);        // date
  AppendU32(fixed, 0);

  const std::uint16_t codePage = 1252;
  const auto table = Node(
      Hex4(language) + Hex4(codePage), kTypeText, {}, 0,
      {StringNode(u"CompanyName", texts.companyName),
       StringNode(u"FileDescription", texts.fileDescription),
       StringNode(u"FileVersion", texts.version), StringNode(u"ProductName", texts.productName),
       StringNode(u"ProductVersion", texts.version)});
  std::vector<std::uint8_t> translation;
  AppendU16(translation, language);
  AppendU16(translation, codePage);
  const auto var = Node(u"Translation", kTypeBinary, translation, 4, {});
  return Node(u"VS_VERSION_INFO", kTypeBinary, fixed, static_cast<std::uint16_t>(fixed.size()),
              {Node(u"StringFileInfo", kTypeText, {}, 0, {table}),
               Node(u"VarFileInfo", kTypeText, {}, 0, {var})});
}

}  // namespace qm::pefile
