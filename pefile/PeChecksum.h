#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::pefile {

// The image checksum as CheckSumMappedFile computes it: the file summed as 16-bit words with the
// carries folded back in, the stored checksum field counted as zero, plus the file's length.
std::uint32_t ComputeCheckSum(std::span<const std::uint8_t> file, std::size_t checkSumOffset);

// The same checksum of a file that is written in pieces, whose checksum field holds zero while
// it is summed: the pieces in order, of any sizes.
class StreamingCheckSum {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  // Once every byte is in.
  std::uint32_t Value() const;

 private:
  std::uint64_t sum_ = 0;
  std::uint64_t length_ = 0;
  int pending_ = -1;  // the low byte of a word whose high byte is still to come
};

}  // namespace qm::pefile
