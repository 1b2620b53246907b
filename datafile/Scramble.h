#pragma once

#include <cstdint>
#include <string_view>

namespace qm::datafile {

// The container's XOR scrambling of part of one block, in place. blockOffset is the position of
// bytes[0] inside its block, so a block handled in chunks scrambles exactly as a whole: the
// block's byte 0 stays plain, byte i (i >= 1) is XORed with key[(i - 1) mod key length]. Applying
// it twice restores the bytes; an empty key changes nothing.
void ScrambleChunk(std::string_view key, std::uint8_t* bytes, std::int32_t count,
                   std::int64_t blockOffset);

}  // namespace qm::datafile
