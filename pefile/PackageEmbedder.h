#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "datafile/PackageNames.h"
#include "pefile/PeImage.h"
#include "pefile/VersionInfo.h"

namespace qm::pefile {

using datafile::kPackageResourceName;
constexpr std::uint16_t kDefaultLanguage = 0x0409;

// Raises, with the reason, unless the file is a 32-bit Windows program (PE32, i386, not a DLL)
// that is not signed: a signature would not survive the rewrite.
void CheckStub(const PeImage& stub);

// The stub with the package as its "SETRES" resource (replacing one in every language it has)
// and a version resource written from texts (replacing every language of an existing one).
// Every other resource is kept as it is.
std::vector<std::uint8_t> EmbedPackage(const PeImage& stub, std::vector<std::uint8_t> package,
                                       const VersionTexts& texts);

// The bytes of the first "SETRES" resource, if the program has one.
std::optional<std::vector<std::uint8_t>> FindPackageResource(const PeImage& program);

// True when bytes start like a PE program ("MZ"), where a container never does.
bool LooksLikeProgram(const std::vector<std::uint8_t>& bytes);

}  // namespace qm::pefile
