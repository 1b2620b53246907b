#include "datafile/Scramble.h"

#include <algorithm>
#include <array>

namespace qm::datafile {
namespace {

// The key laid out again and again: XORing a run of bytes against it is a plain loop the
// compiler vectorises, where a per-byte key index was the cost of reading a large record.
constexpr std::size_t kRepeats = 64;

}  // namespace

void ScrambleChunk(std::string_view key, std::uint8_t* bytes, std::int32_t count,
                   std::int64_t blockOffset) {
  if (key.empty() || count <= 0) return;
  const std::size_t length = key.size();
  std::size_t i = 0;
  if (blockOffset == 0) i = 1;  // the block's first byte is stored plain
  const auto total = static_cast<std::size_t>(count);
  if (i >= total) return;
  // Key index of the first byte handled here.
  std::size_t phase = static_cast<std::size_t>((blockOffset + static_cast<std::int64_t>(i) - 1) %
                                               static_cast<std::int64_t>(length));
  if (length > 64) {  // not a key of this system; the plain form serves
    for (; i < total; ++i) {
      bytes[i] ^= static_cast<std::uint8_t>(key[phase]);
      if (++phase == length) phase = 0;
    }
    return;
  }
  std::array<std::uint8_t, 64 * (kRepeats + 1)> pattern{};
  const std::size_t span = length * kRepeats;  // whole keys, so the phase carries over
  for (std::size_t k = 0; k < span + length; ++k) {
    pattern[k] = static_cast<std::uint8_t>(key[k % length]);
  }
  while (i < total) {
    const std::size_t run = std::min(span, total - i);
    const std::uint8_t* from = pattern.data() + phase;
    std::uint8_t* to = bytes + i;
    for (std::size_t k = 0; k < run; ++k) to[k] ^= from[k];
    i += run;
    phase = (phase + run) % length;
  }
}

}  // namespace qm::datafile
