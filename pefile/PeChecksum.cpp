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

// Words summed unfolded into 64 bits: folded once at the end, the sum is the same (2^16 counts as
// 1 either way), and even 2 GiB of words cannot carry out of 64 bits.
void StreamingCheckSum::Add(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  length_ += bytes.size();
  if (pending_ >= 0 && !bytes.empty()) {
    sum_ += static_cast<std::uint32_t>(pending_) | (std::uint32_t{bytes[0]} << 8);
    pending_ = -1;
    at = 1;
  }
  std::uint64_t sum = 0;
  for (; at + 2 <= bytes.size(); at += 2) sum += bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
  sum_ += sum;
  if (at < bytes.size()) pending_ = bytes[at];
}

std::uint32_t StreamingCheckSum::Value() const {
  std::uint64_t sum = sum_;
  if (pending_ >= 0) sum += static_cast<std::uint32_t>(pending_);
  while ((sum >> 16) != 0) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + length_);
}

}  // namespace qm::pefile
