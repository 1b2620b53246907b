/*
 * Checks Wine's registry text at two levels: the free functions that turn ANSI text and typed data
 * into escaped forms and back, and RegFile, which holds a whole file. The whole-file tests mostly
 * start from the sample kFile, which has an implied parent key, a wrapped hex value and names with
 * escaped characters. Lookups run directly on the parsed sample, while most edits are serialized
 * and parsed again first, so that they have to survive as text and not just in memory.
 */
#include "tests/wine/RegFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::winetest {
namespace {

// One pair serves both directions, so the escaped text must be the form the encoder picks, not
// merely one that the decoder accepts.
struct EscapeCase {
  std::string ansi;
  std::string escaped;
};

class RegTextEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(RegTextEscapes, EscapeAndUnescapeAgree) {
  // The second argument names the quote as one more character to escape, which text between quotes
  // needs.
  EXPECT_EQ(EscapeRegText(GetParam().ansi, "\""), GetParam().escaped);
  EXPECT_EQ(UnescapeRegText(GetParam().escaped), GetParam().ansi);
}

// A zero before the digit 7 takes three octal digits, \000 and then 7, because \07 would read as
// one character. The literals are split after "\xAE" and "\0" since C++ would otherwise pull the
// next digits into its own escape, and the explicit lengths keep embedded zeros that would end a
// plain literal.
INSTANTIATE_TEST_SUITE_P(
    WineForms, RegTextEscapes,
    ::testing::Values(EscapeCase{"C:\\windows", "C:\\\\windows"},
                      EscapeCase{"say \"hi\"", "say \\\"hi\\\""},
                      // ANSI 0xAE is U+00AE; a hex digit after it forces four digits.
                      EscapeCase{"Microsoft\xAE Outlook", "Microsoft\\xae Outlook"},
                      EscapeCase{"\xAE"
                                 "Bc",
                                 "\\x00aeBc"},
                      EscapeCase{"\xAEg", "\\xaeg"},
                      // 0x80 is the euro sign in Windows-1252, stored as its code point.
                      EscapeCase{"\x80", "\\x20ac"}, EscapeCase{"\xE9t\xE9", "\\xe9t\\xe9"},
                      EscapeCase{std::string("a\0b\0", 4), "a\\0b\\0"},
                      EscapeCase{std::string("\0"
                                             "7",
                                             2),
                                 "\\0007"},
                      EscapeCase{"\t\n\r\x1B", "\\t\\n\\r\\e"}, EscapeCase{"\x01", "\\1"}));

TEST(RegTextUnescape, ReadsAtMostFourHexAndThreeOctalDigits) {
  // The four digits 00e9 are used up, so the "a" stays text although it is a hex digit too.
  EXPECT_EQ(UnescapeRegText("\\x00e9a"),
            "\xE9"
            "a");
  // Octal 101 is 65, "A"; the 4 is a fourth digit and stays text.
  EXPECT_EQ(UnescapeRegText("\\1014"), "A4");
  // A backslash before a character without an escape meaning yields that character, as in the key
  // line of "Odd]Name" below.
  EXPECT_EQ(UnescapeRegText("\\]"), "]");
  // A code point without a Windows-1252 byte reads as '?'.
  EXPECT_EQ(UnescapeRegText("\\x4e2d"), "?");
}

TEST(RegData, DecodesEveryWineForm) {
  const RegValue sz = DecodeRegData("\"C:\\\\x\\xae\"");
  EXPECT_EQ(sz.type, RegValue::Type::String);
  EXPECT_EQ(sz.text, "C:\\x\xAE");

  // The number in str(2) is the registry type; the variable in the text stays unexpanded.
  const RegValue expand = DecodeRegData("str(2):\"%SystemRoot%\\\\a\"");
  EXPECT_EQ(expand.type, RegValue::Type::ExpandString);
  EXPECT_EQ(expand.rawType, 2u);
  EXPECT_EQ(expand.text, "%SystemRoot%\\a");

  // The zero after each string is kept, so "a" and "b" give four bytes.
  const RegValue multi = DecodeRegData("str(7):\"a\\0b\\0\"");
  EXPECT_EQ(multi.type, RegValue::Type::MultiString);
  EXPECT_EQ(multi.text, std::string("a\0b\0", 4));

  // The top bit is set, so a value above the signed 32-bit range must come through whole.
  const RegValue dword = DecodeRegData("dword:8000002a");
  EXPECT_EQ(dword.type, RegValue::Type::Dword);
  EXPECT_EQ(dword.dword, 0x8000002Au);

  // The list goes on after a backslash and newline, and the indent of the next line is skipped.
  const RegValue binary = DecodeRegData("hex:01,ff,\\\n  00");
  EXPECT_EQ(binary.type, RegValue::Type::Binary);
  EXPECT_EQ(binary.bytes, (std::vector<std::uint8_t>{1, 0xFF, 0}));

  // A string stored without its final zero comes as UTF-16 hex.
  const RegValue rawSz = DecodeRegData("hex(1):41,00,e9,00,ac,20");
  // The bytes pair up low byte first into 0041, 00E9 and 20AC, which are "A", 0xE9 and 0x80 in
  // Windows-1252.
  EXPECT_EQ(rawSz.type, RegValue::Type::String);
  EXPECT_EQ(rawSz.text, "A\xE9\x80");

  // The type number in the parentheses is hex, so b is 11. A type without an enumerator of its own
  // keeps its raw bytes.
  const RegValue qword = DecodeRegData("hex(b):01,00,00,00,00,00,00,00");
  EXPECT_EQ(qword.type, RegValue::Type::Other);
  EXPECT_EQ(qword.rawType, 11u);
  EXPECT_EQ(qword.bytes.size(), 8u);
}

TEST(RegData, RejectsMalformedData) {
  // In order: too few digits, a bad last digit, half a byte, no hex at all, no closing quote, no
  // colon after the type, and an unknown form.
  for (const char* bad :
       {"dword:12", "dword:1234567g", "hex:1", "hex:zz", "\"open", "str(2)x", "what"}) {
    EXPECT_THROW(DecodeRegData(bad), std::runtime_error) << bad;
  }
}

TEST(RegData, EncodesWhatItDecodes) {
  RegValue value;
  value.text =
      "\"Q\" \xAE"
      "1";
  EXPECT_EQ(EncodeRegData(value), "\"\\\"Q\\\" \\x00ae1\"");
  // Only type changes from here on, while rawType stays 1, so the expected prefixes "dword:" and
  // "hex:" follow from type alone.
  value.type = RegValue::Type::Dword;
  value.dword = 42;
  EXPECT_EQ(EncodeRegData(value), "dword:0000002a");
  value.type = RegValue::Type::Binary;
  value.bytes = {0xAB, 0x01};
  EXPECT_EQ(EncodeRegData(value), "hex:ab,01");
}

// A small system.reg in Wine's layout: the parent "Software" has no section of its own.
const char kFile[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Clients\\\\Mail] 1797812229\n"
    "#time=1dd90e09e5a828e\n"
    "@=\"Native Mail Client\"\n"
    "\n"
    "[Software\\\\Clients\\\\Mail\\\\Native Mail Client] 1797812229\n"
    "#time=1dd90e09e5a85cc\n"
    "@=\"Native Mail Client\"\n"
    "\"DLLPath\"=\"C:\\\\windows\\\\system32\\\\winemapi.dll\"\n"
    "\"Blob\"=hex:01,02,\\\n"
    "  03\n"
    "\n"
    "[Software\\\\Clients\\\\News] 1797812230\n"
    "\n"
    "[Software\\\\Odd\\]Name] 1797812100\n"
    "\"Q\\\"\"=dword:00000001\n"
    "\n";

TEST(RegFileText, UnchangedFileSerializesAsRead) {
  // Comparing the whole text means that times, comments, blank lines and the wrapped hex value
  // must come back byte for byte.
  EXPECT_EQ(RegFile::Parse(kFile).Serialize(), kFile);
}

TEST(RegFileText, FindsKeysAndValuesWithoutRegardToCase) {
  const RegFile file = RegFile::Parse(kFile);
  EXPECT_TRUE(file.KeyExists("software"));  // implied by its subkeys
  // A trailing backslash does not change which key is meant.
  EXPECT_TRUE(file.KeyExists("SOFTWARE\\CLIENTS\\MAIL\\"));
  // "Client" only begins the name "Clients"; an implied parent has to end where a backslash
  // follows.
  EXPECT_FALSE(file.KeyExists("Software\\Client"));
  EXPECT_FALSE(file.KeyExists("Software\\Clients\\Mail\\Native"));
  EXPECT_EQ(file.ReadValue("software\\clients\\mail\\native mail client", "dllpath")->text,
            "C:\\windows\\system32\\winemapi.dll");
  EXPECT_EQ(file.ReadValue("Software\\Clients\\Mail", "")->text, "Native Mail Client");
  EXPECT_EQ(file.ReadValue("Software\\Clients\\Mail\\Native Mail Client", "Blob")->bytes,
            (std::vector<std::uint8_t>{1, 2, 3}));
  // Callers pass plain names; the escapes \] and \" exist only in the file.
  EXPECT_EQ(file.ReadValue("Software\\Odd]Name", "Q\"")->dword, 1u);
  EXPECT_FALSE(file.ReadValue("Software\\Clients\\Mail", "DLLPath").has_value());
  EXPECT_FALSE(file.ReadValue("Software\\Nowhere", "").has_value());
  // "Clients" appears once although three sections lie below it.
  EXPECT_EQ(file.SubKeyNames("Software"), (std::vector<std::string>{"Clients", "Odd]Name"}));
  EXPECT_EQ(file.SubKeyNames("Software\\Clients"), (std::vector<std::string>{"Mail", "News"}));
  EXPECT_EQ(file.ValueNames("Software\\Clients\\Mail\\Native Mail Client"),
            (std::vector<std::string>{"", "DLLPath", "Blob"}));
}

TEST(RegFileText, EditsSurviveSerializing) {
  RegFile file = RegFile::Parse(kFile);
  RegValue text;
  text.text = "Microsoft\xAE Outlook Express";
  file.SetValue("Software\\Clients\\Mail", "", text);  // replaces the default
  file.SetValue("Software\\New\\Deep", "Name", text);  // a new key
  file.SetValue("SOFTWARE\\CLIENTS\\NEWS", "Count", RegValue{RegValue::Type::Dword, "", 7, {}, 4});
  file.DeleteValue("Software\\Clients\\Mail\\Native Mail Client", "DLLPATH");
  file.DeleteKey("software\\odd]name");

  const RegFile again = RegFile::Parse(file.Serialize());
  EXPECT_EQ(again.ReadValue("Software\\Clients\\Mail", "")->text, text.text);
  // A count of one shows that the default value was replaced and not added a second time.
  EXPECT_EQ(again.ValueNames("Software\\Clients\\Mail").size(), 1u);
  EXPECT_EQ(again.ReadValue("Software\\New\\Deep", "name")->text, text.text);
  EXPECT_EQ(again.ReadValue("Software\\Clients\\News", "Count")->dword, 7u);
  EXPECT_EQ(again.ValueNames("Software\\Clients\\Mail\\Native Mail Client"),
            (std::vector<std::string>{"", "Blob"}));
  EXPECT_FALSE(again.KeyExists("Software\\Odd]Name"));
  // Deleting a key takes its subkeys and leaves its neighbours.
  file.DeleteKey("Software\\Clients\\Mail");
  EXPECT_FALSE(file.KeyExists("Software\\Clients\\Mail\\Native Mail Client"));
  EXPECT_TRUE(file.KeyExists("Software\\Clients\\News"));
  // A new key carries a modification time that Wine can read.
  EXPECT_NE(again.Serialize().find("[Software\\\\New\\\\Deep] 1797812230\n"), std::string::npos);
}

TEST(RegFileText, RejectsMalformedLines) {
  // The key line never closes its bracket.
  EXPECT_THROW(RegFile::Parse("WINE REGISTRY Version 2\n[Software\\\\Open 1\n"),
               std::runtime_error);
  // The name and its data have no "=" between them.
  EXPECT_THROW(RegFile::Parse("[A] 1\n\"Name\" \"x\"\n"), std::runtime_error);
}

}  // namespace
}  // namespace qm::winetest
