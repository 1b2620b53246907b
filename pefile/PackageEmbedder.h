#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "package/PackageNames.h"
#include "pefile/PeImage.h"
#include "pefile/ResourceRewriter.h"
#include "pefile/ResourceTable.h"
#include "pefile/VersionInfo.h"

namespace qm::pefile {

using package::kPackageResourceName;
constexpr std::uint16_t kDefaultLanguage = 0x0409;

// Raises, with the reason, unless the file is a 32-bit Windows program (PE32, i386, not a DLL)
// that is not signed: a signature would not survive the rewrite.
void CheckStub(const PeImage& stub);

// The stub with the bytes as its RT_RCDATA resource of that name (replacing one in every
// language it has) and a version resource written from texts (replacing every language of an
// existing one). Every other resource is kept as it is.
std::vector<std::uint8_t> EmbedRcData(const PeImage& stub, const std::string& name,
                                      std::vector<std::uint8_t> bytes, const VersionTexts& texts);
// The bytes of the first RT_RCDATA resource of that name, if the program has one.
std::optional<std::vector<std::uint8_t>> FindRcData(const PeImage& program,
                                                    const std::string& name);

// EmbedRcData and FindRcData for the setup's package, "SETRES".
std::vector<std::uint8_t> EmbedPackage(const PeImage& stub, std::vector<std::uint8_t> package,
                                       const VersionTexts& texts);
// EmbedPackage for a package of any size, which is never held whole: the program laid out for a
// package of size bytes, which WriteRewrittenImage copies in from a stream as it writes the
// file, where EmbedPackage would have put them: the same bytes.
RewrittenImage LayOutPackageProgram(const PeImage& stub, std::uint32_t size,
                                    const VersionTexts& texts);
std::optional<std::vector<std::uint8_t>> FindPackageResource(const PeImage& program);

// The head of a program's file, its headers at least, as an image of the whole file (PeImage's
// second form): for reading a program too large to hold.
PeImage ReadProgramHead(platform::Stream& file);
// Where the data of the program's first RT_RCDATA resource of that name lies in its file, the
// file read in pieces through head (ReadProgramHead); none without one.
std::optional<ResourcePlace> FindRcDataPlace(const PeImage& head, platform::Stream& file,
                                             const std::string& name);

// True when bytes start like a PE program ("MZ"), where a container never does.
bool LooksLikeProgram(const std::vector<std::uint8_t>& bytes);

}  // namespace qm::pefile
