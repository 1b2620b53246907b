#pragma once

#include <cstdint>

namespace qm::qmpack {

struct DosTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

// Seconds since 1970 (UTC) as a DOS date and time, kept to the range DOS can write
// (1980-01-01 to 2107-12-31) and rounded down to even seconds. The date and time are those of
// UTC: for SOURCE_DATE_EPOCH, so that an archive is the same bytes in every time zone.
DosTime ToDosTime(std::int64_t unixSeconds);

// The same moment as the wall clock of this machine's time zone shows it. A DOS time is a wall
// time: the extractor (as Windows) gives it to the file as the installing machine's local time,
// so a file's own time goes in as the vendor's clock showed it, as Info-ZIP's zip does.
DosTime ToLocalDosTime(std::int64_t unixSeconds);

}  // namespace qm::qmpack
