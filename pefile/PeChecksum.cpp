#include "pefile/PeChecksum.h"

namespace qm::pefile {

std::uint32_t ComputeCheckSum(std::span<const std::uint8_t> file, std::size_t checkSumOffset) {
  std::uint64_t sum = 0;
  const std::size_t words = file.size() / 2;
  for (std::size_t i = 0; i < words; ++i) {
    const std::size_t at = 2 * i;
    if (at == checkSumOffset || at == checkSumOffset + 2) continue;
    sum += static_cast<std::uint32_t>(file[at] | (file[at + 1] << 8));
    // Folding every step keeps the sum in 17 bits, as the 16-bit one's-complement sum wants.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  if (file.size() % 2 != 0) {
    sum += file.back();
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + file.size());
}

}  // namespace qm::pefile
