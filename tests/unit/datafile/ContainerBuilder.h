#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text);

// Container files written byte by byte as the format describes them, independent of the writer
// under test: header fields, name fields and the scrambling are all spelled out here.
class ContainerBuilder {
 public:
  // Appends one entry. filler is what the name fields hold after a name's zero byte.
  ContainerBuilder& Entry(const std::string& section, const std::string& ident,
                          const Bytes& payload, std::uint8_t filler = 0);
  // Appends one entry whose header fields are given as they are, right or wrong.
  ContainerBuilder& RawEntry(std::int32_t magic, const std::string& section,
                             const std::string& ident, std::int32_t size, const Bytes& payload);
  // Offsets of the entries' headers, in order.
  const std::vector<std::size_t>& Offsets() const { return offsets_; }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
  std::vector<std::size_t> offsets_;
};

// The scrambling as the format defines it, one byte at a time.
Bytes ScrambledBlock(Bytes block);

}  // namespace qm::testing
