#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/BuildCommandLine.h"

namespace qm::qmpack {
namespace {

int RunEmbedCommand(const Arguments& args, Context& context) {
  RunEmbed(ParseEmbedArguments(args), context);
  return 0;
}

}  // namespace

Command EmbedCommand() { return {"embed", "STUB PACKAGE -o SETUP_EXE", RunEmbedCommand}; }

}  // namespace qm::qmpack
