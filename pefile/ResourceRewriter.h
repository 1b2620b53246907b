#pragma once

#include <cstdint>
#include <vector>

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

}  // namespace qm::pefile
