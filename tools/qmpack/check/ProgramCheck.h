#pragma once

#include "pefile/PeImage.h"
#include "tools/qmpack/check/Findings.h"

namespace qm::qmpack {

// A setup program before it ships: a 32-bit Windows program, whether it is signed and whether
// the signature still covers every byte, the stub's own resources the wizard shows (the three
// bitmaps, the search clip, the icon, the manifest, the version information), and the package in
// its SETRES resource (CheckPackage).
void CheckSetupProgram(const pefile::PeImage& program, Findings& findings);

}  // namespace qm::qmpack
