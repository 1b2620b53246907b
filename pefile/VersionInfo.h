#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::pefile {

// The texts of a version information resource, in Windows-1252.
struct VersionTexts {
  std::string productName;
  std::string fileDescription;
  std::string version;  // ProductVersion and FileVersion
  std::string companyName;
};

// Windows-1252 to UTF-16; the five unassigned bytes map to the same code points, as
// MultiByteToWideChar does.
std::u16string Cp1252ToUtf16(const std::string& text);

// "1.2.3.4" as the two 32-bit halves of a fixed version number; missing parts are 0. Anything
// but one to four dotted numbers of at most 65535 gives 0.0.0.0.
struct FixedVersion {
  std::uint32_t ms = 0;
  std::uint32_t ls = 0;
};
FixedVersion ParseFixedVersion(const std::string& version);

// A VS_VERSIONINFO block with the fixed file info of an application and one string table for
// the language and code page 1252.
std::vector<std::uint8_t> BuildVersionInfo(const VersionTexts& texts, std::uint16_t language);

}  // namespace qm::pefile
