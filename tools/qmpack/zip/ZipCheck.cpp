#include "tools/qmpack/zip/ZipCheck.h"

#include <algorithm>
#include <map>

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "package/FileNames.h"
#include "zip/EntryDecoder.h"
#include "zip/ZipDirectory.h"
#include "zip/ZipFormat.h"

namespace qm::qmpack {

namespace {

using zip::DirectoryFault;
using zip::EntryFault;
using zip::ZipEntry;

// A fault of one entry, after which the next entry can still be looked at.
struct EntryFaultFound {
  std::string cause;
};

[[noreturn]] void RefuseEntry(const std::string& cause) { throw EntryFaultFound{cause}; }

// The causes of the reader's faults of the whole archive, as qmpack words them.
const char* CauseOf(DirectoryFault fault) {
  switch (fault) {
    case DirectoryFault::TooShort:
      return "the file is too short";
    case DirectoryFault::NoEndRecord:
      return "no end of central directory record";
    case DirectoryFault::SeveralDisks:
      return "it spans several disks";
    case DirectoryFault::CountsDisagree:
      return "the entry counts disagree";
    case DirectoryFault::Zip64:
    case DirectoryFault::Zip64EndMissing:
      return "ZIP64 archives are not supported";
    case DirectoryFault::OutsideFile:
      return "the central directory lies outside the file";
    case DirectoryFault::NotWhereRecorded:
      return "the central directory is not where the end record says";
    case DirectoryFault::Unreadable:
    case DirectoryFault::TooShortForEntries:
    case DirectoryFault::CutShort:
      return "the central directory is cut short";
    case DirectoryFault::NoDirectoryThere:
    case DirectoryFault::BadSignature:
      return "a central directory entry has a bad signature";
    case DirectoryFault::EntriesMiscounted:
      return "the end record counts other entries than the central directory holds";
    case DirectoryFault::CommentPastEnd:
      return "the end record's comment runs past the end of the file";
  }
  return "it cannot be read";
}

// Takes the bytes, to count them; the check keeps none.
class DiscardStream : public platform::Stream {
 public:
  std::int32_t Read(void*, std::int32_t) override { return 0; }
  std::int32_t Write(const void*, std::int32_t count) override { return count; }
  std::int64_t Seek(std::int64_t, platform::SeekOrigin) override { return 0; }
  void SetSize(std::int64_t) override {}
};

bool HasAny(const ZipEntry& e, std::initializer_list<EntryFault> faults) {
  return std::any_of(faults.begin(), faults.end(), [&](EntryFault f) { return e.Has(f); });
}

// What the reader found of the entry and where it lies, worded as qmpack words it, in the order
// qmpack looks: the directory's fields, then the local header and the data's place.
void CheckRecords(const ZipEntry& e, const std::string& shown) {
  if (e.Has(EntryFault::OtherDisk)) RefuseEntry(shown + " lies on another disk");
  if (e.Has(EntryFault::Encrypted)) RefuseEntry(shown + " is encrypted");
  if (e.Has(EntryFault::UnsupportedMethod)) RefuseEntry(shown + " uses an unsupported method");
  if (e.zip64) RefuseEntry(shown + " needs ZIP64");
  if (e.Has(EntryFault::StoredWithTwoSizes)) RefuseEntry(shown + " is stored with two sizes");
  // Stricter than the reader: what deflate's best ratio gives, without the reader's slack.
  if (e.method == zip::kDeflated &&
      e.compressedSize * zip::kDeflateRatio + zip::kDeflateRatio < e.size) {
    RefuseEntry(shown + " claims more data than deflate can give");
  }
  if (HasAny(e, {EntryFault::LocalHeaderOutside, EntryFault::LocalHeaderUnreadable})) {
    RefuseEntry(shown + " has its local header outside the file");
  }
  if (e.Has(EntryFault::BadLocalHeader)) RefuseEntry(shown + " has a bad local header");
  if (HasAny(e, {EntryFault::LocalFieldsOutside, EntryFault::DataOutside})) {
    RefuseEntry(shown + " has data outside the file");
  }
  if (e.Has(EntryFault::LocalName)) RefuseEntry(shown + " has another name in its local header");
  // Readers that walk the local headers must see the same entry as the directory shows.
  if (HasAny(e, {EntryFault::LocalMethod, EntryFault::LocalCrcOrSize,
                 EntryFault::LocalZip64SizesMissing})) {
    RefuseEntry(shown + " has a local header that disagrees with the directory");
  }
}

// What the setup would do with the entry's name and place.
void CheckInstallable(const ZipEntry& e, const std::string& shown,
                      std::map<std::string, std::string>& places) {
  if (e.versionMadeBy >> 8 == zip::kUnixHost && (e.externalAttributes >> 16 & 0xF000) == 0xA000) {
    RefuseEntry(shown + " is a symbolic link");
  }
  if (e.folder) {
    if (e.size != 0) RefuseEntry(shown + " is a folder with data");
    return;
  }
  // By the name the setup reads, which a name in UTF-8 (flagged, or a Unicode path) is not byte
  // for byte.
  if (e.Has(EntryFault::NameWithoutWindows1252)) {
    RefuseEntry(shown + " is one the setup leaves out: " + e.problem);
  }
  std::string path = e.name;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string problem = package::EntryNameProblem(path);
  if (!problem.empty()) RefuseEntry("the setup cannot install " + shown + ": " + problem);
  const auto [it, added] =
      places.emplace(platform::FoldText(package::LastPart(path)), e.storedName);
  if (!added) {
    RefuseEntry("entries \"" + it->second + "\" and \"" + e.storedName +
                "\" would be installed as one file");
  }
}

// The setup skips, without a word, an entry whose data does not unpack to its size and CRC, so
// such an archive is refused here instead of shipping a setup that silently leaves files out.
void CheckData(zip::ArchiveReader& archive, zip::EntryDecoder& decoder, const ZipEntry& e,
               const std::string& shown) {
  DiscardStream counted;
  switch (decoder.Decode(archive, e, counted)) {
    case zip::DecodeResult::Whole:
      return;
    case zip::DecodeResult::TooLong:
      RefuseEntry(shown + " unpacks to more than its declared size");
    case zip::DecodeResult::BytesAfter:
      RefuseEntry(shown + " has bytes after its compressed data");
    case zip::DecodeResult::OtherSize:
      RefuseEntry(shown + " unpacks to another size than it declares");
    case zip::DecodeResult::BadCrc:
      RefuseEntry(shown + " fails its CRC check");
    case zip::DecodeResult::Unreadable:
      RefuseEntry(shown + " has data outside the file");
    case zip::DecodeResult::Damaged:
    case zip::DecodeResult::NotWritten:
      break;
  }
  RefuseEntry(shown + " has damaged or cut compressed data");
}

ZipEntryInfo InfoOf(const ZipEntry& e) {
  ZipEntryInfo info;
  info.name = e.name;
  info.storedName = e.storedName;
  info.method = e.method;
  info.crc = e.crc;
  info.compressedSize = static_cast<std::uint32_t>(e.compressedSize);
  info.size = static_cast<std::uint32_t>(e.size);
  info.externalAttributes = e.externalAttributes;
  info.versionMadeBy = e.versionMadeBy;
  return info;
}

}  // namespace

std::vector<ZipEntryInfo> CheckZip(zip::ArchiveReader& archive) {
  return InspectZip(archive, [](const std::string&, const std::string& cause) {
    throw Exception("Not a valid ZIP archive: " + cause + ".");
  });
}

std::vector<ZipEntryInfo> CheckZip(std::span<const std::uint8_t> zip) {
  zip::ArchiveReader archive(zip);
  return CheckZip(archive);
}

std::vector<ZipEntryInfo> InspectZip(std::span<const std::uint8_t> zip,
                                     const ZipFaultReport& report) {
  zip::ArchiveReader archive(zip);
  return InspectZip(archive, report);
}

std::vector<ZipEntryInfo> InspectZip(zip::ArchiveReader& archive, const ZipFaultReport& report) {
  zip::ZipDirectory directory;
  try {
    directory = zip::ReadZipDirectory(archive, "", zip::DirectoryRules::Strict);
  } catch (const zip::EDirectoryError& error) {
    report("", CauseOf(error.Fault()));
    return {};
  }
  std::vector<ZipEntryInfo> passed;
  std::map<std::string, std::string> places;  // by the folded name the setup installs under
  zip::EntryDecoder decoder;
  for (const ZipEntry& e : directory.entries) {
    const std::string shown = "entry \"" + e.storedName + "\"";
    try {
      CheckRecords(e, shown);
      CheckInstallable(e, shown, places);
      CheckData(archive, decoder, e, shown);
      // Whatever else keeps the extractor from writing the entry, but sharing bytes, which is a
      // fault of the archive.
      if ((e.faults & ~ZipEntry::Bit(EntryFault::Overlaps)) != 0) {
        RefuseEntry(shown + " is one the setup leaves out: " + e.problem);
      }
      passed.push_back(InfoOf(e));
    } catch (const EntryFaultFound& fault) {
      report(e.storedName, fault.cause);
    }
  }
  if (std::any_of(directory.entries.begin(), directory.entries.end(),
                  [](const ZipEntry& e) { return e.Has(EntryFault::Overlaps); })) {
    report("", "two entries share their data");
  }
  return passed;
}

}  // namespace qm::qmpack
