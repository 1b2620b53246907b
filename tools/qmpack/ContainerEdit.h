#pragma once

#include <functional>
#include <string>

#include "datafile/TDataFile.h"
#include "tools/qmpack/Context.h"

namespace qm::qmpack {

// Changes a container as a whole or not at all: the records are copied into a staging file beside
// it, edit works on that copy, and the copy replaces the container once edit has returned. A
// container that does not exist starts empty (only when create is set; otherwise it is an error
// naming it). An existing one is opened for writing first, so a read-only container or one that
// another program holds is refused as a write to it would be. Any error leaves the container as
// it was; errors name shown.
void EditContainer(Context& context, const std::string& path, const std::string& shown, bool create,
                   const std::function<void(datafile::TDataFile&)>& edit);

}  // namespace qm::qmpack
