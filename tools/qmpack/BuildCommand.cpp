#include <cstdio>
#include <sstream>

#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/BuildCommandLine.h"

namespace qm::qmpack {
namespace {

int RunBuildCommand(const Arguments& args, Context& context) {
  std::ostringstream warnings;
  RunBuild(ParseBuildArguments(args), context, warnings);
  std::fputs(warnings.str().c_str(), stderr);
  return 0;
}

}  // namespace

Command BuildCommand() {
  return {"build", "MANIFEST [--stub [STUB]] -o OUTPUT [--set KEY=VALUE ...] [--jobs N]",
          RunBuildCommand};
}

}  // namespace qm::qmpack
