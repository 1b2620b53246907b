#pragma once

#include <cstdint>
#include <vector>

#include "base/Stream.h"
#include "pefile/PeImage.h"
#include "pefile/ResourceTable.h"

namespace qm::pefile {

// The image's file with its resource section rebuilt from entries. The sections behind the
// resource section move with it when their content does not depend on their place (the
// relocations); the section table, SizeOfImage, SizeOfInitializedData, the resource and
// relocation directories and the checksum are updated. Refuses, naming the cause, a layout it
// cannot rewrite safely: no resource section of its own, other sections or directories behind
// it, a symbol table or other bytes after the last section.
std::vector<std::uint8_t> ReplaceResourceSection(const PeImage& image,
                                                 const std::vector<ResourceEntry>& entries);

// The same rewrite for a file written in order, with the streamed resource's data copied in
// from elsewhere: front (the headers and everything up to that data), the data's size, back
// (everything after it). The checksum field is left zero for the writer, who sums the file as
// it goes (StreamingCheckSum). Without a streamed resource, front is the whole file.
struct RewrittenImage {
  std::vector<std::uint8_t> front;
  std::uint32_t streamedSize = 0;
  std::vector<std::uint8_t> back;
  std::size_t checkSumOffset = 0;

  std::uint64_t Size() const { return front.size() + std::uint64_t{streamedSize} + back.size(); }
};
RewrittenImage RewriteResourceSection(const PeImage& image,
                                      const std::vector<ResourceEntry>& entries,
                                      StreamedResource streamed = {});

// Writes the image to out from its position on: front, streamedSize bytes copied in pieces from
// data's position on, back, then the checksum into its field. Raises EStreamError when data ends
// early or out takes fewer bytes than it is given.
void WriteRewrittenImage(const RewrittenImage& image, platform::Stream& data,
                         platform::Stream& out);

}  // namespace qm::pefile
