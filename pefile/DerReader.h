#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qm::pefile {

constexpr std::uint8_t kDerInteger = 0x02;
constexpr std::uint8_t kDerOctetString = 0x04;
constexpr std::uint8_t kDerObjectId = 0x06;
constexpr std::uint8_t kDerSequence = 0x30;
constexpr std::uint8_t kDerSet = 0x31;
constexpr std::uint8_t kDerContext0 = 0xA0;  // [0], constructed

// One element of DER: its tag (one byte: the signatures read here use no long tags) and the
// bytes of its content.
struct DerElement {
  std::uint8_t tag = 0;
  std::span<const std::uint8_t> content;
};

// Reads the elements of DER bytes one after the other. Every length is checked against the
// bytes left; a cut element, a long tag or an indefinite length raises qm::Exception naming
// what was being read.
class DerReader {
 public:
  explicit DerReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  DerElement Next(const char* what);
  // The next element, which must carry tag.
  DerElement Expect(std::uint8_t tag, const char* what);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// An object identifier's content in dotted form ("2.16.840.1.101.3.4.2.1"), for messages.
std::string DescribeObjectId(std::span<const std::uint8_t> content);

}  // namespace qm::pefile
