#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pefile/PeImage.h"

namespace qm::pefile {

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtRcData = 10;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kRtManifest = 24;

// A resource type or name: a number, or a UTF-16 text.
struct ResourceId {
  bool named = false;
  std::u16string name;
  std::uint32_t id = 0;

  static ResourceId Number(std::uint32_t id) { return {false, {}, id}; }
  static ResourceId Text(const std::string& ascii);
  // Names compare without regard to ASCII case, as the loader looks them up.
  bool Matches(const ResourceId& other) const;
  std::string Describe() const;
  bool operator==(const ResourceId& other) const = default;
};

// One leaf of the resource tree: type / name / language and its data.
struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::uint32_t language = 0;
  std::uint32_t codePage = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> data;
};

// The leaves of the image's resource tree, in directory order; empty when it has none. A tree
// that leaves its section, is not three levels deep, or reuses a directory is refused.
std::vector<ResourceEntry> ReadResources(const PeImage& image);

// The bytes of a resource section placed at sectionRva: the directory tree (named entries
// first, ordered by their upper-case text, then ids ascending), data entries, names, then the
// data, each item 8-byte aligned. Entries sharing one data buffer share its bytes in the file.
std::vector<std::uint8_t> BuildResourceSection(const std::vector<ResourceEntry>& entries,
                                               std::uint32_t sectionRva);

}  // namespace qm::pefile
