#pragma once

#include "common/SetupState.h"
#include "platform/Machine.h"

namespace qm::install {

// Removes Outlook Express's auto-start: in the machine's Run key, then in the user's, the first
// value whose data names MSIMN.EXE goes, and AutoStartRemoved records that one was found. A Run
// key that does not open with full access is passed over; a value that is not a string raises
// "Invalid data type for '%s'" and ends the search there.
void CheckAutoOE(platform::Machine& machine, SetupState& state);

}  // namespace qm::install
