#include "tools/qmpack/package/Manifest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/Exception.h"
#include "tools/qmpack/FileBytes.h"
#include "tools/qmpack/PathText.h"

namespace qm::qmpack {

namespace {

constexpr std::array<ManifestKey, 12> kKeys = {{
    {"AppName",
     "Required. The application's name, as the setup shows it and registers it\n"
     "for removal (\"Velko Quillmark\"); where the setup names the product alone,\n"
     "and in the folder it proposes, it leaves out the first \"Velko \"."},
    {"MailProg", "Required. The mail program the package is for: OutlookExpress or Outlook."},
    {"Version", "The version, on the welcome page and in the list of installed programs."},
    {"Comments",
     "The description of the shortcuts and of the entry in the list of\n"
     "installed programs."},
    {"Support", "The support address (a web address) in the list of installed programs."},
    {"License",
     "A Rich Text file (.rtf), the licence the user accepts; another file is\n"
     "shown as plain text."},
    {"Icon",
     "A Windows bitmap (.bmp) of 32 x 32 pixels: the product's picture on the\n"
     "welcome page."},
    {"OELogo",
     "A Windows bitmap of 48 x 48 pixels: the mail program's logo on the\n"
     "welcome page."},
    {"Files",
     "The folder whose files the setup installs. They all go into one folder,\n"
     "so their names must differ once their folders are taken away. Give Files\n"
     "or Archive, not both."},
    {"Archive", "A ready ZIP archive of the files to install, in place of Files."},
    {"Uninstaller",
     "yes (the default) or no. With yes, qmpack adds the product's uninstaller to\n"
     "the archive as Uninstall.Exe, which lists the files the setup installs and\n"
     "removes them; the files may then hold no Uninstall.Exe of their own. No\n"
     "for a vendor who ships an uninstaller of their own."},
    {"Level",
     "1 to 9: how hard the files are deflated, 1 fastest, 9 smallest; 6 when it is\n"
     "not given. --level on the command line overrides it."},
}};

std::string Lower(std::string text) {
  // The unsigned char matters: tolower is undefined for the negative values that bytes above 127
  // can have as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Also takes off the carriage return that a Windows line end leaves, since Parse splits at the
// line feed alone.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A value as written after its "=": trimmed, and when it then starts with a double quote, the
// text between that quote and the last one, blanks and all.
std::string Unquote(const std::string& written, const std::string& origin) {
  std::string text = Trim(written);
  if (text.empty() || text.front() != '"') return text;
  // A lone quote is both first and last character, hence the test of the length. Two quotes give
  // an empty value, and quotes further in are kept: "a"b" becomes a"b.
  if (text.size() < 2 || text.back() != '"') {
    throw ManifestError(origin, "a value that starts with a double quote must end with one.");
  }
  return text.substr(1, text.size() - 2);
}

// Where the line stops being UTF-8: the index of the first byte that starts no sequence or breaks
// one, or npos when it is UTF-8 throughout.
std::size_t FirstNonUtf8Byte(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<std::uint8_t>(line[at]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0) return at;
    for (std::size_t i = 1; i < length; ++i) {
      if (at + i >= line.size() || (static_cast<std::uint8_t>(line[at + i]) & 0xC0) != 0x80) {
        return at;
      }
    }
    at += length;
  }
  return std::string_view::npos;
}

std::string Hex(std::uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

constexpr char kSaveAsUtf8[] = "save the manifest as UTF-8.";

// A manifest in another encoding than UTF-8 is refused at its first sign, naming the line and
// the byte: UTF-16 by its byte order mark or its zero bytes, a single-byte code page by a byte
// that UTF-8 cannot hold there.
void CheckEncoding(const std::string& line, const std::string& where, bool first) {
  if (first && line.size() >= 2 &&
      ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF'))) {
    throw ManifestError(where, "the manifest is in UTF-16 (it starts with the bytes " +
                                   Hex(static_cast<std::uint8_t>(line[0])) + " " +
                                   Hex(static_cast<std::uint8_t>(line[1])) + "); " + kSaveAsUtf8);
  }
  if (const std::size_t zero = line.find('\0'); zero != std::string::npos) {
    throw ManifestError(where, "the byte 0x00 at column " + std::to_string(zero + 1) +
                                   " is no text: the manifest looks like UTF-16; " + kSaveAsUtf8);
  }
  if (const std::size_t bad = FirstNonUtf8Byte(line); bad != std::string_view::npos) {
    throw ManifestError(where, "the byte " + Hex(static_cast<std::uint8_t>(line[bad])) +
                                   " at column " + std::to_string(bad + 1) +
                                   " is not UTF-8 (a manifest in Windows-1252 or Latin-1 has "
                                   "such bytes); " +
                                   kSaveAsUtf8);
  }
}

}  // namespace

std::filesystem::path ManifestValue::Path() const {
  const std::filesystem::path given = TextPath(text);
  return given.is_absolute() ? given : base / given;
}

std::span<const ManifestKey> ManifestKeys() { return kKeys; }

// Compares without regard to case and gives the table's spelling for messages: "appname" yields
// "AppName". The spelling is left alone when the key is unknown.
bool IsManifestKey(const std::string& key, std::string* spelling) {
  for (const ManifestKey& known : kKeys) {
    if (Lower(known.name) == Lower(key)) {
      if (spelling) *spelling = known.name;
      return true;
    }
  }
  return false;
}

Manifest Manifest::Read(const std::filesystem::path& file, Context& context) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(context.files, context.NativePath(file));
  return Parse(std::string(bytes.begin(), bytes.end()), file);
}

Manifest Manifest::Parse(const std::string& content, const std::filesystem::path& file) {
  Manifest manifest;
  manifest.file_ = file;
  const std::filesystem::path base = file.parent_path().empty() ? "." : file.parent_path();
  int number = 0;
  bool inSetup = false;
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t end = std::min(content.find('\n', start), content.size());
    std::string line = content.substr(start, end - start);
    start = end + 1;
    ++number;
    const std::string where = PathText(file) + ":" + std::to_string(number);
    CheckEncoding(line, where, number == 1);
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text[0] == '[') {
      if (text.back() != ']') throw ManifestError(where, "a section name needs its closing ].");
      const std::string section = Trim(text.substr(1, text.size() - 2));
      if (Lower(section) != "setup") {
        throw ManifestError(where, "unknown section [" + section + "]; only [Setup] is read.");
      }
      inSetup = true;
      continue;
    }
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw ManifestError(where, "expected KEY = VALUE.");
    if (!inSetup) throw ManifestError(where, "keys belong in the [Setup] section.");
    const std::string key = Trim(text.substr(0, equals));
    std::string spelling;
    if (!IsManifestKey(key, &spelling)) throw ManifestError(where, "unknown key \"" + key + "\".");
    if (manifest.Find(key)) throw ManifestError(where, spelling + " is given twice.");
    manifest.Put(key, {spelling, Unquote(text.substr(equals + 1), where), where, base}, false);
  }
  return manifest;
}

void Manifest::Set(const std::string& assignment, const std::filesystem::path& currentFolder) {
  const auto equals = assignment.find('=');
  const std::string key = Trim(assignment.substr(0, equals));
  // Without an "=" the key above is the whole assignment; this test rejects it before it is used.
  if (equals == std::string::npos || key.empty()) {
    throw ManifestError("--set " + assignment, "expected KEY=VALUE.");
  }
  std::string spelling;
  if (!IsManifestKey(key, &spelling))
    throw ManifestError("--set " + assignment, "unknown key \"" + key + "\".");
  const std::string origin = "--set " + spelling;
  // Replaces the whole value, origin and base folder included, so messages and relative paths
  // follow the command line.
  Put(key, {spelling, Unquote(assignment.substr(equals + 1), origin), origin, currentFolder}, true);
}

// Null means the key was not given; a key given with an empty value is found. The pointer leads
// into the map, so a later Set of the same key changes what it shows.
const ManifestValue* Manifest::Find(const std::string& key) const {
  const auto found = values_.find(Lower(key));
  return found == values_.end() ? nullptr : &found->second;
}

// Without replace, a value already there would stay; Parse rules that case out beforehand.
void Manifest::Put(const std::string& key, ManifestValue value, bool replace) {
  const std::string lower = Lower(key);
  if (replace) {
    values_[lower] = std::move(value);
  } else {
    values_.emplace(lower, std::move(value));
  }
}

}  // namespace qm::qmpack
