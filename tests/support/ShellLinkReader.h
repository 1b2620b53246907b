#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::test {

// What a shell link file (the Shell Link Binary File Format) holds, as the system's texts.
struct ShellLinkContents {
  std::uint32_t linkFlags = 0;
  // The whole list, its terminating zero size included; nothing when the file has none.
  std::optional<std::vector<std::uint8_t>> itemIdList;
  // The LinkInfo's local base path followed by its common path suffix; empty without one.
  std::string target;
  std::string description;
  std::string relativePath;
  std::string workingFolder;
  std::string arguments;
  std::string iconFile;
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 0;
  std::uint16_t hotKey = 0;
};

// Reads a link as Windows or Wine saved it: string data in UTF-16 or ANSI, counted with or
// without the terminating zero (Windows leaves it out, Wine counts it in). UTF-16 characters come
// back in Windows-1252, '?' for those it lacks. Raises qm::Exception naming the part that is
// wrong when the bytes are not one well-formed link, bytes after its end included.
ShellLinkContents ReadShellLink(std::span<const std::uint8_t> bytes);

}  // namespace qm::test
