#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm::qmpack {

struct ZipEntryInfo {
  std::string name;  // as stored
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t externalAttributes = 0;
  std::uint16_t versionMadeBy = 0;
};

// The entries of a ZIP archive, from its central directory, after checking every offset and size
// against the file: one disk, no ZIP64, no encryption, stored or deflated data inside the file
// before the directory that unpacks to its size and CRC, local headers that agree with it, no two
// entries sharing data, and names the setup can install in distinct places. Raises qm::Exception
// naming the first fault.
std::vector<ZipEntryInfo> CheckZip(std::span<const std::uint8_t> zip);

}  // namespace qm::qmpack
