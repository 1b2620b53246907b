#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Stream.h"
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

// The one data buffer of a section that stands for bytes not at hand (a package too large to
// hold): the entries that have it get bytes of this size, which whoever writes the section
// copies in from elsewhere.
struct StreamedResource {
  const std::vector<std::uint8_t>* data = nullptr;
  std::uint32_t size = 0;
};

// The leaves of the image's resource tree, in directory order; empty when it has none. A tree
// that leaves its section, is not three levels deep, or reuses a directory is refused.
std::vector<ResourceEntry> ReadResources(const PeImage& image);

// A leaf of the tree with where its data lies in the file, instead of the data.
struct ResourcePlace {
  ResourceId type;
  ResourceId name;
  std::uint32_t language = 0;
  std::uint32_t codePage = 0;
  std::uint64_t offset = 0;  // in the file
  std::uint32_t size = 0;
};

// The same leaves for a program too large to read whole: image holds its head (the headers at
// least), the tree is read from file in pieces and the data not at all; refused as ReadResources
// refuses.
std::vector<ResourcePlace> ReadResourcePlaces(const PeImage& image, platform::Stream& file);

// A resource section in the order it is written: the bytes before the streamed entry's data
// (all of them when there is none), that data's size, and the bytes after it.
struct ResourceSection {
  std::vector<std::uint8_t> head;
  std::uint32_t streamedSize = 0;
  std::vector<std::uint8_t> tail;

  std::uint64_t Size() const { return head.size() + std::uint64_t{streamedSize} + tail.size(); }
};

// The resource section placed at sectionRva: the directory tree (named entries first, ordered by
// their upper-case text, then ids ascending), data entries, names, then the data, each item
// 8-byte aligned. Entries sharing one data buffer share its bytes in the file.
ResourceSection LayOutResourceSection(const std::vector<ResourceEntry>& entries,
                                      std::uint32_t sectionRva, StreamedResource streamed = {});
// The same when all data is at hand, as one run of bytes.
std::vector<std::uint8_t> BuildResourceSection(const std::vector<ResourceEntry>& entries,
                                               std::uint32_t sectionRva);

}  // namespace qm::pefile
