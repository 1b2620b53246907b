#include "datafile/Scramble.h"

namespace qm::datafile {

void ScrambleChunk(std::string_view key, std::uint8_t* bytes, std::int32_t count,
                   std::int64_t blockOffset) {
  if (key.empty() || count <= 0) return;
  const auto length = static_cast<std::int64_t>(key.size());
  std::int32_t i = 0;
  if (blockOffset == 0) i = 1;  // the block's first byte is stored plain
  // Index into the key of the first byte handled here, then walk it without a division per byte.
  std::int64_t k = (blockOffset + i - 1) % length;
  for (; i < count; ++i) {
    bytes[i] ^= static_cast<std::uint8_t>(key[static_cast<std::size_t>(k)]);
    if (++k == length) k = 0;
  }
}

}  // namespace qm::datafile
