#pragma once

#include <cstdint>
#include <span>

#include "tools/qmpack/check/Findings.h"

namespace qm::qmpack {

// Everything the setup reads from its package, read as the setup reads it: the container, the
// records it looks for and those it would never reach, the texts (their code page, the name it
// registers and the folder it proposes, the mail program), the archive with every entry
// unpacked and the names the extraction would refuse, the licence and the two pictures.
void CheckPackage(std::span<const std::uint8_t> package, Findings& findings);

}  // namespace qm::qmpack
