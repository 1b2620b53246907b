#pragma once

#include <cstdint>
#include <string>

namespace qm::platform {

enum class HexLetters { Lower, Upper };

// The value in hexadecimal, with leading zeros up to minimumDigits, as printf's "%0Nx" and
// "%0NX" write it. Written here because the MinGW printf family brings its whole formatter,
// floating point included (some 20 KiB), into every program that calls it.
std::string HexDigits(std::uint32_t value, int minimumDigits, HexLetters letters);

}  // namespace qm::platform
