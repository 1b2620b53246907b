#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/BuildCommandLine.h"

namespace qm::qmpack {
namespace {

int RunEmbedCommand(const Arguments& args, Context& context) {
  EmbedArguments parsed;
  try {
    parsed = ParseEmbedArguments(args);
  } catch (const ArgumentError& error) {
    throw UsageError(error.what());
  }
  RunEmbed(parsed, context.files);
  return 0;
}

}  // namespace

Command EmbedCommand() { return {"embed", "STUB PACKAGE -o SETUP_EXE", RunEmbedCommand}; }

}  // namespace qm::qmpack
