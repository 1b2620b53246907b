// The PE reader, the signature reader and the resource rewriter on one file. The reader's
// offsets must lie inside the file; a rewrite that is not refused must give a program that
// reads back with the same resources plus the new one, the other sections untouched.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Exception.h"
#include "fuzz/targets/Check.h"
#include "pefile/PackageEmbedder.h"
#include "pefile/PeChecksum.h"
#include "pefile/PeImage.h"
#include "pefile/ResourceRewriter.h"
#include "pefile/ResourceTable.h"
#include "pefile/Signature.h"

namespace qm::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace pefile;

bool Inside(const PeImage& image, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* start = image.Bytes().data();
  return bytes.empty() ||
         (bytes.data() >= start && bytes.data() + bytes.size() <= start + image.Bytes().size());
}

void CheckOffset(const PeImage& image, std::uint32_t rva, std::uint32_t size) {
  const std::optional<std::size_t> offset = image.RvaToOffset(rva, size);
  if (offset) {
    Check(*offset <= image.Bytes().size() && size <= image.Bytes().size() - *offset,
          "RvaToOffset: a range outside the file");
  }
  try {
    Check(Inside(image, image.BytesAt(rva, size, "a range")), "BytesAt: bytes outside the file");
  } catch (const Exception&) {
    Check(!offset, "BytesAt refuses a range RvaToOffset takes");
  }
}

void CheckLayout(const PeImage& image) {
  const std::size_t size = image.Bytes().size();
  for (const SectionHeader& s : image.Sections()) {
    Check(s.sizeOfRawData == 0 ||
              (s.pointerToRawData <= size && s.sizeOfRawData <= size - s.pointerToRawData),
          "a section's data outside the file");
    Check(s.headerOffset + kSectionHeaderSize <= size, "a section header outside the file");
    CheckOffset(image, s.virtualAddress, 0);
    CheckOffset(image, s.virtualAddress, 1);
    CheckOffset(image, s.virtualAddress, std::max(s.virtualSize, s.sizeOfRawData));
    if (s.virtualSize > 0) CheckOffset(image, s.virtualAddress + s.virtualSize - 1, 1);
  }
  for (std::size_t i = 0; i < image.DirectoryCount(); ++i) {
    CheckOffset(image, image.Directory(i).rva, image.Directory(i).size);
  }
  Check(image.CheckSumOffset() + 4 <= size && image.SizeOfImageOffset() + 4 <= size &&
            image.DirectoryOffset(image.DirectoryCount()) <= size,
        "a header field outside the file");
}

// Resources compare as the loader finds them: names without regard to case.
struct Key {
  bool named;
  std::u16string name;
  std::uint32_t id;
};

Key KeyOf(const ResourceId& id) {
  std::u16string upper = id.name;
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return {id.named, upper, id.id};
}

auto Order(const ResourceEntry& e) {
  const Key type = KeyOf(e.type);
  const Key name = KeyOf(e.name);
  return std::make_tuple(type.named, type.name, type.id, name.named, name.name, name.id,
                         e.language);
}

std::vector<ResourceEntry> Sorted(std::vector<ResourceEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const ResourceEntry& a, const ResourceEntry& b) { return Order(a) < Order(b); });
  return entries;
}

void CheckSameResources(const std::vector<ResourceEntry>& wanted,
                        const std::vector<ResourceEntry>& got) {
  const auto a = Sorted(wanted);
  const auto b = Sorted(got);
  Check(a.size() == b.size(), "the rewritten program has another number of resources");
  for (std::size_t i = 0; i < a.size(); ++i) {
    Check(Order(a[i]) == Order(b[i]), "the rewritten program has other resources");
    Check(*a[i].data == *b[i].data && a[i].codePage == b[i].codePage,
          "a resource's data changed in the rewrite");
  }
}

// Before the resource data, the rewrite changes only the header fields it updates: the checksum,
// SizeOfImage, SizeOfInitializedData, the resource and relocation directories and the section
// headers of the resource section and the sections behind it. Sections before it keep their
// bytes, also one whose data overlaps the headers.
void CheckUntouched(const PeImage& old, const Bytes& out) {
  const std::uint32_t rsrcRva = old.Directory(kDirResource).rva;
  std::vector<std::pair<std::size_t, std::size_t>> patched = {
      {old.CheckSumOffset(), 4},
      {old.SizeOfImageOffset(), 4},
      {old.SizeOfInitializedDataOffset(), 4},
      {old.DirectoryOffset(kDirResource), 8},
      {old.DirectoryOffset(kDirBaseReloc), 8}};
  std::size_t rsrcData = old.Bytes().size();
  for (const SectionHeader& s : old.Sections()) {
    if (s.virtualAddress == rsrcRva) rsrcData = s.pointerToRawData;
    if (s.virtualAddress >= rsrcRva) patched.push_back({s.headerOffset + 8, 16});
  }
  Check(out.size() >= rsrcData, "the rewrite cut the file before its resource data");
  for (std::size_t at = 0; at < rsrcData; ++at) {
    if (old.Bytes()[at] == out[at]) continue;
    const bool allowed = std::any_of(patched.begin(), patched.end(), [&](const auto& field) {
      return at >= field.first && at - field.first < field.second;
    });
    Check(allowed, "the rewrite changed a byte before the resource data that it does not own");
  }
}

void CheckRewrite(const PeImage& image, const std::vector<ResourceEntry>& resources) {
  std::vector<ResourceEntry> wanted = resources;
  wanted.push_back({ResourceId::Number(kRtRcData), ResourceId::Text("FUZZ"), 0x0409, 0,
                    std::make_shared<const Bytes>(Bytes(40, 0x5A))});
  Bytes out;
  try {
    out = ReplaceResourceSection(image, wanted);
  } catch (const Exception&) {
    return;  // a layout it refuses, or two resources of one name and language
  }
  const PeImage rewritten(out);  // anything raised here is a finding
  CheckLayout(rewritten);
  CheckSameResources(wanted, ReadResources(rewritten));
  CheckUntouched(image, out);
  Check(rewritten.CheckSum() == ComputeCheckSum(out, rewritten.CheckSumOffset()),
        "the rewrite left a wrong checksum");
  for (const SectionHeader& s : rewritten.Sections()) {
    Check(static_cast<std::uint64_t>(s.virtualAddress) + std::max(s.virtualSize, s.sizeOfRawData) <=
              rewritten.SizeOfImage(),
          "SizeOfImage does not cover every section");
  }
}

void CheckEmbedding(const PeImage& image) {
  try {
    CheckStub(image);
  } catch (const Exception&) {
    return;
  }
  const Bytes package = {0x12, 'p', 'a', 'c', 'k'};
  Bytes out;
  try {
    out = EmbedPackage(image, package, {"Quillmark", "Setup", "1.0", "Velko"});
  } catch (const Exception&) {
    return;
  }
  const PeImage embedded(out);
  Check(FindPackageResource(embedded) == package, "the embedded package does not read back");
  // Written in pieces with the package streamed in: the same program.
  const VersionTexts texts{"Quillmark", "Setup", "1.0", "Velko"};
  platform::MemoryStream data(package);
  platform::MemoryStream streamed;
  WriteRewrittenImage(
      LayOutPackageProgram(image, static_cast<std::uint32_t>(package.size()), texts), data,
      streamed);
  Check(streamed.Bytes() == out, "the streamed embedding wrote other bytes");
}

// Read from the file in pieces, the tree gives the same leaves, each naming the bytes the whole
// image's reader copied.
void CheckPlaces(const PeImage& image, const std::vector<ResourceEntry>& resources) {
  platform::MemoryStream file(image.Bytes());
  std::vector<ResourcePlace> places;
  try {
    places = ReadResourcePlaces(ReadProgramHead(file), file);
  } catch (const Exception&) {
    Check(false, "the tree read in pieces is refused where the whole image's is not");
  }
  Check(places.size() == resources.size(), "the tree read in pieces has other leaves");
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Bytes& data = *resources[i].data;
    Check(places[i].offset <= image.Bytes().size() &&
              places[i].size <= image.Bytes().size() - places[i].offset,
          "a resource's place lies outside the file");
    Check(places[i].size == data.size() &&
              std::equal(data.begin(), data.end(), image.Bytes().begin() + places[i].offset),
          "a resource's place holds other bytes than its data");
  }
}

}  // namespace
}  // namespace qm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm;
  std::optional<pefile::PeImage> image;
  try {
    image.emplace(fuzz::Bytes(data, data + size));
  } catch (const Exception&) {
    return 0;
  }
  fuzz::CheckLayout(*image);
  try {
    for (const std::string& name : image->ExportNames()) {
      fuzz::Check(name.size() <= 4096, "an export name longer than the reader allows");
    }
  } catch (const Exception&) {
  }
  try {
    const pefile::SignatureReport report = pefile::ReadSignature(*image);
    if (report.fileDigest) {
      const std::size_t length = report.digestName == "SHA-1" ? 20 : 32;
      fuzz::Check(report.isSigned && report.fileDigest->size() == length &&
                      (report.digestName == "SHA-1" || report.digestName == "SHA-256"),
                  "a file digest of another algorithm than the signature names");
    }
  } catch (const Exception&) {
  }
  std::vector<pefile::ResourceEntry> resources;
  try {
    resources = pefile::ReadResources(*image);
  } catch (const Exception&) {
    return 0;
  }
  fuzz::CheckPlaces(*image, resources);
  fuzz::CheckRewrite(*image, resources);
  fuzz::CheckEmbedding(*image);
  return 0;
}
