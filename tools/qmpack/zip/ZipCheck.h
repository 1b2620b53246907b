#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "zip/ArchiveReader.h"

namespace qm::qmpack {

struct ZipEntryInfo {
  std::string name;        // as the setup installs it: Windows-1252, from UTF-8 where so given
  std::string storedName;  // the bytes of the directory's name field
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t externalAttributes = 0;
  std::uint16_t versionMadeBy = 0;
};

// The entries of a ZIP archive as the setup's own extractor reads them (zip/ZipDirectory, under
// its strict rules) and unpacks them (zip/EntryDecoder), with qmpack's stricter policy over what
// it finds: one disk, no ZIP64, no encryption, stored or deflated data inside the file before
// the directory that unpacks to its size and CRC, local headers that agree with it, no two
// entries sharing data, no symbolic links, names the setup can install in distinct places, and
// nothing else the extractor would leave out. Raises qm::Exception naming the first fault.
// The archive is read in pieces through archive, so a file of any size is checked in little
// memory.
std::vector<ZipEntryInfo> CheckZip(zip::ArchiveReader& archive);
std::vector<ZipEntryInfo> CheckZip(std::span<const std::uint8_t> zip);

// Told a fault: the entry's name as stored (empty for the archive as a whole) and the cause.
using ZipFaultReport = std::function<void(const std::string& entry, const std::string& cause)>;

// The same checks, reporting every fault instead of the first: each entry's own faults (its
// data, its name, its place) and then the next entry; a fault of the archive as a whole (its end
// record, its directory, data two entries share) ends the inspection. The entries that passed.
std::vector<ZipEntryInfo> InspectZip(zip::ArchiveReader& archive, const ZipFaultReport& report);
std::vector<ZipEntryInfo> InspectZip(std::span<const std::uint8_t> zip,
                                     const ZipFaultReport& report);

}  // namespace qm::qmpack
