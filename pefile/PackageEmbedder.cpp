#include "pefile/PackageEmbedder.h"

#include <memory>

#include "pefile/ResourceRewriter.h"
#include "pefile/ResourceTable.h"
#include "platform/Exception.h"

namespace qm::pefile {

namespace {

const ResourceId kRcData = ResourceId::Number(kRtRcData);
const ResourceId kVersion = ResourceId::Number(kRtVersion);

bool IsPackage(const ResourceEntry& e) {
  return e.type.Matches(kRcData) && e.name.Matches(ResourceId::Text(kPackageResourceName));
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

std::vector<std::uint8_t> EmbedPackage(const PeImage& stub, std::vector<std::uint8_t> package,
                                       const VersionTexts& texts) {
  CheckStub(stub);
  std::vector<ResourceEntry> entries = ReadResources(stub);
  const auto packageData = std::make_shared<const std::vector<std::uint8_t>>(std::move(package));
  bool hasPackage = false;
  bool hasVersion = false;
  for (ResourceEntry& e : entries) {
    if (IsPackage(e)) {
      e.data = packageData;
      e.codePage = 0;
      hasPackage = true;
    } else if (e.type.Matches(kVersion)) {
      e.data = std::make_shared<const std::vector<std::uint8_t>>(
          BuildVersionInfo(texts, static_cast<std::uint16_t>(e.language)));
      e.codePage = 0;
      hasVersion = true;
    }
  }
  if (!hasPackage) {
    entries.push_back(
        {kRcData, ResourceId::Text(kPackageResourceName), kDefaultLanguage, 0, packageData});
  }
  if (!hasVersion) {
    entries.push_back({kVersion, ResourceId::Number(1), kDefaultLanguage, 0,
                       std::make_shared<const std::vector<std::uint8_t>>(
                           BuildVersionInfo(texts, kDefaultLanguage))});
  }
  return ReplaceResourceSection(stub, entries);
}

std::optional<std::vector<std::uint8_t>> FindPackageResource(const PeImage& program) {
  for (const ResourceEntry& e : ReadResources(program)) {
    if (IsPackage(e)) return *e.data;
  }
  return std::nullopt;
}

bool LooksLikeProgram(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

}  // namespace qm::pefile
