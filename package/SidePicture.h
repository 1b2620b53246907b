#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qm::package {

// The side picture as the stub carries it (RCDATA kSidePictureResource): its bitmap file in the
// zlib format (RFC 1950), which takes the 140 KB of the wizard's shaded 24-bit picture down to
// 5 KB of every download. A bitmap file as it is ("BM" first, as a test's stub has it) is taken
// too. Returns the bitmap file, unchecked (the bitmap reader decides on it); EInvalidBitmap,
// with the reason, for a zlib stream that is damaged, ends early, has bytes after its end or
// would come out larger than the largest bitmap file a picture takes.
std::vector<std::uint8_t> InflateSidePicture(std::span<const std::uint8_t> stored);

}  // namespace qm::package
