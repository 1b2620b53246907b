#pragma once

#include <cstdint>

namespace qm::qmpack {

struct DosTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

// Seconds since 1970 (UTC) as a DOS date and time, kept to the range DOS can write
// (1980-01-01 to 2107-12-31) and rounded down to even seconds.
DosTime ToDosTime(std::int64_t unixSeconds);

}  // namespace qm::qmpack
