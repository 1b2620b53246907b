#pragma once

#include <cstdint>
#include <vector>

// The container target takes its input unscrambled, so that the magic, the sizes and the names
// the reader compares are bytes the fuzzer sees and mutates; the target scrambles it into the
// file the reader gets. Both directions walk the blocks as a reader does: an 80-byte header, then
// as many payload bytes as it declares (or are left); after a header no reader trusts, the rest
// is one block.
namespace qm::fuzz {

using Bytes = std::vector<std::uint8_t>;

Bytes ScrambleContainer(const Bytes& plain);
Bytes UnscrambleContainer(const Bytes& file);

}  // namespace qm::fuzz
