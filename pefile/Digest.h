#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::pefile {

// The digests an Authenticode signature of a program is made with in practice.
enum class DigestAlgorithm { Sha1, Sha256 };

// SHA-1 or SHA-256 (FIPS 180-4) over bytes given in pieces, so that a file's digest is taken
// over its ranges without copying them together.
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);

  void Update(std::span<const std::uint8_t> bytes);
  // The digest (20 or 32 bytes); the object is used up.
  std::vector<std::uint8_t> Finish();

 private:
  void Compress(const std::uint8_t* block);

  DigestAlgorithm algorithm_;
  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;  // bytes taken so far
};

}  // namespace qm::pefile
