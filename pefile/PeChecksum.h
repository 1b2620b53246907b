#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::pefile {

// The image checksum as CheckSumMappedFile computes it: the file summed as 16-bit words with the
// carries folded back in, the stored checksum field counted as zero, plus the file's length.
std::uint32_t ComputeCheckSum(std::span<const std::uint8_t> file, std::size_t checkSumOffset);

}  // namespace qm::pefile
