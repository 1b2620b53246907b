#include "fuzz/support/ContainerForm.h"

#include <algorithm>

#include "tests/unit/datafile/ContainerBuilder.h"

namespace qm::fuzz {
namespace {

constexpr std::size_t kHeader = 80;

std::int32_t Int32At(const Bytes& bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void AppendBlock(Bytes& out, const Bytes& from, std::size_t at, std::size_t count) {
  const Bytes block = testing::ScrambledBlock(Bytes(from.begin() + at, from.begin() + at + count));
  out.insert(out.end(), block.begin(), block.end());
}

// plainOf gives the unscrambled header at an offset of the input, whichever direction we go.
template <typename PlainHeader>
Bytes Walk(const Bytes& in, PlainHeader plainOf) {
  Bytes out;
  std::size_t at = 0;
  while (in.size() - at >= kHeader) {
    const Bytes header = plainOf(at);
    AppendBlock(out, in, at, kHeader);
    at += kHeader;
    const std::int32_t size = Int32At(header, 76);
    if (Int32At(header, 0) != 274 || size < 0) break;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), in.size() - at);
    AppendBlock(out, in, at, count);
    at += count;
  }
  if (at < in.size()) AppendBlock(out, in, at, in.size() - at);
  return out;
}

}  // namespace

Bytes ScrambleContainer(const Bytes& plain) {
  return Walk(plain, [&](std::size_t at) {
    return Bytes(plain.begin() + at, plain.begin() + at + kHeader);
  });
}

Bytes UnscrambleContainer(const Bytes& file) {
  return Walk(file, [&](std::size_t at) {
    return testing::ScrambledBlock(Bytes(file.begin() + at, file.begin() + at + kHeader));
  });
}

}  // namespace qm::fuzz
