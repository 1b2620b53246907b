#pragma once

#include <string>
#include <vector>

#include "tools/qmpack/Commands.h"

namespace qm::qmpack {

// The tool's one catch site: runs the subcommand named by args[0] and turns every error into
// its message on standard error and the exit status (0 done, 1 failed, 2 wrong command line).
int RunCommandLine(const std::vector<std::string>& args, Context& context);

}  // namespace qm::qmpack
