#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/BuildCommandLine.h"

namespace qm::qmpack {
namespace {

int RunEmbedCommand(const Arguments& args, Context& context) {
  RunEmbed(ParseEmbedArguments(args), context);
  return 0;
}

std::string EmbedHelp() {
  return "Puts a ready package (a Setup.000 container) into the setup stub as its SETRES\n"
         "resource and writes the setup program. The version information is made from the\n"
         "package's AppName and Version. Sign the setup program after this; a signed stub is\n"
         "refused.\n"
         "\n"
         "Options:\n"
         "  -o SETUP_EXE  the setup program to write (replaced once complete)\n";
}

}  // namespace

Command EmbedCommand() {
  return {"embed", "STUB PACKAGE -o SETUP_EXE", EmbedHelp, RunEmbedCommand};
}

}  // namespace qm::qmpack
