#include "pefile/PackageEmbedder.h"

#include <memory>

#include "base/Exception.h"
#include "pefile/ResourceRewriter.h"
#include "pefile/ResourceTable.h"

namespace qm::pefile {

namespace {

const ResourceId kRcData = ResourceId::Number(kRtRcData);
const ResourceId kVersion = ResourceId::Number(kRtVersion);

bool IsRcData(const ResourceEntry& e, const std::string& name) {
  return e.type.Matches(kRcData) && e.name.Matches(ResourceId::Text(name));
}

}  // namespace

void CheckStub(const PeImage& stub) {
  if (stub.IsPe32Plus() || stub.Machine() != kMachineI386) {
    throw Exception("The stub is not a 32-bit Windows program (PE32 for i386).");
  }
  if (stub.IsDll() || (stub.Characteristics() & kFileExecutableImage) == 0) {
    throw Exception("The stub is not a Windows program but a library or an object file.");
  }
  if (stub.Directory(kDirSecurity).size != 0) {
    throw Exception(
        "The stub is signed; embed the package into an unsigned stub and sign after "
        "embedding.");
  }
}

namespace {

// The stub's resources with data as its RT_RCDATA resource of that name (in every language it
// has, or added in the default one) and the version resource written from texts.
std::vector<ResourceEntry> EntriesWith(const PeImage& stub, const std::string& name,
                                       const std::shared_ptr<const std::vector<std::uint8_t>>& data,
                                       const VersionTexts& texts) {
  CheckStub(stub);
  std::vector<ResourceEntry> entries = ReadResources(stub);
  bool hasPackage = false;
  bool hasVersion = false;
  for (ResourceEntry& e : entries) {
    if (IsRcData(e, name)) {
      e.data = data;
      e.codePage = 0;
      hasPackage = true;
    } else if (e.type.Matches(kVersion)) {
      e.data = std::make_shared<const std::vector<std::uint8_t>>(
          BuildVersionInfo(texts, static_cast<std::uint16_t>(e.language)));
      e.codePage = 0;
      hasVersion = true;
    }
  }
  if (!hasPackage) entries.push_back({kRcData, ResourceId::Text(name), kDefaultLanguage, 0, data});
  if (!hasVersion) {
    entries.push_back({kVersion, ResourceId::Number(1), kDefaultLanguage, 0,
                       std::make_shared<const std::vector<std::uint8_t>>(
                           BuildVersionInfo(texts, kDefaultLanguage))});
  }
  return entries;
}

}  // namespace

std::vector<std::uint8_t> EmbedRcData(const PeImage& stub, const std::string& name,
                                      std::vector<std::uint8_t> bytes, const VersionTexts& texts) {
  const auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return ReplaceResourceSection(stub, EntriesWith(stub, name, data, texts));
}

std::optional<std::vector<std::uint8_t>> FindRcData(const PeImage& program,
                                                    const std::string& name) {
  for (const ResourceEntry& e : ReadResources(program)) {
    if (IsRcData(e, name)) return *e.data;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> EmbedPackage(const PeImage& stub, std::vector<std::uint8_t> package,
                                       const VersionTexts& texts) {
  return EmbedRcData(stub, kPackageResourceName, std::move(package), texts);
}

RewrittenImage LayOutPackageProgram(const PeImage& stub, std::uint32_t size,
                                    const VersionTexts& texts) {
  // Stands for the package in the entries; its bytes come from a stream as the file is written.
  const auto placeholder = std::make_shared<const std::vector<std::uint8_t>>();
  return RewriteResourceSection(stub, EntriesWith(stub, kPackageResourceName, placeholder, texts),
                                {placeholder.get(), size});
}

std::optional<std::vector<std::uint8_t>> FindPackageResource(const PeImage& program) {
  return FindRcData(program, kPackageResourceName);
}

PeImage ReadProgramHead(platform::Stream& file) {
  // Far more than the headers of any program take.
  constexpr std::int64_t kHead = 1 << 20;
  const std::int64_t size = file.Size();
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min(size, kHead)));
  file.SetPosition(0);
  const auto got = platform::ReadFully(file, head.data(), static_cast<std::int32_t>(head.size()));
  head.resize(static_cast<std::size_t>(std::max(got, 0)));
  return PeImage(std::move(head), static_cast<std::uint64_t>(size));
}

std::optional<ResourcePlace> FindRcDataPlace(const PeImage& head, platform::Stream& file,
                                             const std::string& name) {
  for (ResourcePlace& place : ReadResourcePlaces(head, file)) {
    if (place.type.Matches(kRcData) && place.name.Matches(ResourceId::Text(name))) return place;
  }
  return std::nullopt;
}

bool LooksLikeProgram(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

}  // namespace qm::pefile
