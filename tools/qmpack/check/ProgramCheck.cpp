#include "tools/qmpack/check/ProgramCheck.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/BitmapReader.h"
#include "base/ByteOrder.h"
#include "base/Exception.h"
#include "package/PackageNames.h"
#include "package/SidePicture.h"
#include "pefile/ResourceTable.h"
#include "pefile/Signature.h"
#include "tools/qmpack/check/PackageCheck.h"

namespace qm::qmpack {

namespace {

using pefile::ResourceEntry;
using pefile::ResourceId;

const ResourceEntry* FindResource(const std::vector<ResourceEntry>& resources,
                                  const ResourceId& type, const ResourceId& name) {
  for (const ResourceEntry& e : resources) {
    if (e.type.Matches(type) && e.name.Matches(name)) return &e;
  }
  return nullptr;
}

bool IsEmpty(const ResourceEntry* e) { return e == nullptr || !e->data || e->data->empty(); }

void CheckSignature(const pefile::PeImage& program, Findings& findings) {
  pefile::SignatureReport report;
  try {
    report = pefile::ReadSignature(program);
  } catch (const Exception& error) {
    findings.Problem(std::string("its signature is damaged: ") + error.what() +
                     "; Windows would show it as not valid.");
    return;
  }
  if (!report.isSigned) {
    findings.Warning("it is not signed: Windows warns the user that the publisher is unknown.");
  } else if (report.CoversTheFile()) {
    findings.Note("it is signed (" + report.digestName + "), and the signature covers the file.");
  } else if (!report.fileDigest) {
    findings.Warning("it is signed with a digest qmpack cannot compute (" + report.digestName +
                     "); whether the signature covers the file is not known.");
  } else if (report.bytesAfterSignature != 0) {
    findings.Problem("it is signed, but " + std::to_string(report.bytesAfterSignature) +
                     " bytes after the signature are not covered by it.");
  } else {
    findings.Problem(
        "it is signed, but the file changed after signing: Windows would show the "
        "signature as not valid.");
  }
}

void CheckBitmapResource(const std::vector<ResourceEntry>& resources, const char* name,
                         const std::string& without, Findings& findings) {
  const std::string shown = std::string("the stub's RCDATA ") + name;
  const ResourceEntry* e =
      FindResource(resources, ResourceId::Number(pefile::kRtRcData), ResourceId::Text(name));
  if (IsEmpty(e)) {
    findings.Problem(shown + " is missing: " + without + ".");
    return;
  }
  try {
    // The side picture is stored deflated, and read by the setup as it inflates.
    if (std::string(name) == package::kSidePictureResource) {
      platform::ReadBitmapInfo(package::InflateSidePicture(*e->data));
    } else {
      platform::ReadBitmapInfo(*e->data);
    }
  } catch (const EInvalidBitmap& error) {
    findings.Problem(shown + " is not a bitmap the setup can show (" + error.Reason() + ").");
  }
}

void CheckClip(const std::vector<ResourceEntry>& resources, Findings& findings) {
  const std::string shown = std::string("the stub's ") + package::kClipResourceType + " " +
                            package::kFindFileClipResource;
  const ResourceEntry* e = FindResource(resources, ResourceId::Text(package::kClipResourceType),
                                        ResourceId::Text(package::kFindFileClipResource));
  if (IsEmpty(e)) {
    findings.Problem(shown + " is missing: the search would show no animation.");
    return;
  }
  const std::vector<std::uint8_t>& clip = *e->data;
  const auto at = [&](std::size_t offset, const char* tag) {
    return clip.size() >= offset + 4 && std::equal(tag, tag + 4, clip.begin() + offset);
  };
  if (!at(0, "RIFF") || !at(8, "AVI ")) {
    findings.Problem(shown + " is not an AVI clip: the search would show no animation.");
  }
}

void CheckIcon(const std::vector<ResourceEntry>& resources, Findings& findings) {
  const std::string shown = std::string("the stub's icon ") + package::kMainIconResource;
  const ResourceEntry* group = FindResource(resources, ResourceId::Number(pefile::kRtGroupIcon),
                                            ResourceId::Text(package::kMainIconResource));
  if (IsEmpty(group)) {
    findings.Warning(shown + " is missing: the window shows the system's default icon.");
    return;
  }
  // The group: a 6-byte header with the count, then 14 bytes for each image, its id last.
  const std::vector<std::uint8_t>& bytes = *group->data;
  try {
    const std::uint16_t count = platform::ReadU16(bytes, 4, "the icon group");
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t id = platform::ReadU16(bytes, 6 + 14u * i + 12, "the icon group");
      if (IsEmpty(FindResource(resources, ResourceId::Number(pefile::kRtIcon),
                               ResourceId::Number(id)))) {
        findings.Warning(shown + " names image " + std::to_string(id) + ", which is missing.");
      }
    }
  } catch (const Exception&) {
    findings.Warning(shown + " is cut short: the window may show the system's default icon.");
  }
}

}  // namespace

void CheckSetupProgram(const pefile::PeImage& program, Findings& findings) {
  if (program.IsPe32Plus() || program.Machine() != pefile::kMachineI386) {
    findings.Problem(
        "it is not a 32-bit Windows program (PE32 for i386): Windows 2000 and XP of "
        "32 bits would not start it.");
  } else if (program.IsDll() || (program.Characteristics() & pefile::kFileExecutableImage) == 0) {
    findings.Problem("it is a library or an object file, not a program.");
  }
  CheckSignature(program, findings);
  std::vector<ResourceEntry> resources;
  try {
    resources = pefile::ReadResources(program);
  } catch (const Exception& error) {
    findings.Problem(std::string("its resources cannot be read: ") + error.what());
    return;
  }
  CheckBitmapResource(resources, package::kHeaderGlyphResource,
                      "the wizard's header would show no picture", findings);
  CheckBitmapResource(resources, package::kSidePictureResource,
                      "the setup would stop at its start with \"Resource " +
                          std::string(package::kSidePictureResource) + " not found\"",
                      findings);
  CheckBitmapResource(resources, package::kFolderGlyphResource,
                      "the folder button would show no picture", findings);
  CheckClip(resources, findings);
  CheckIcon(resources, findings);
  if (IsEmpty(FindResource(resources, ResourceId::Number(pefile::kRtManifest),
                           ResourceId::Number(1)))) {
    findings.Warning(
        "the stub has no manifest: Windows XP draws the wizard's controls in the "
        "old style.");
  }
  if (std::none_of(resources.begin(), resources.end(), [](const ResourceEntry& e) {
        return e.type.Matches(ResourceId::Number(pefile::kRtVersion));
      })) {
    findings.Warning("it has no version information: Windows shows no product name for it.");
  }
  const ResourceEntry* package = FindResource(resources, ResourceId::Number(pefile::kRtRcData),
                                              ResourceId::Text(package::kPackageResourceName));
  if (package == nullptr) {
    findings.Problem(std::string("it holds no package (no ") + package::kPackageResourceName +
                     " resource).");
    return;
  }
  CheckPackage(package->data ? *package->data : std::vector<std::uint8_t>{}, findings);
}

}  // namespace qm::qmpack
