#include "tools/qmpack/CommandLine.h"

#include <cstdio>

#include "platform/Exception.h"

namespace qm::qmpack {
namespace {

std::string UsageLine(const Command& command) {
  return "qmpack " + std::string(command.name) + " " + std::string(command.usage) + "\n";
}

std::string Usage() {
  std::string text = "Usage:\n";
  for (const auto& command : AllCommands()) text += "  " + UsageLine(command);
  text += "  qmpack --help\n";
  return text;
}

void Complain(const std::string& message) { std::fprintf(stderr, "qmpack: %s\n", message.c_str()); }

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Context& context) {
  try {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      WriteText(context.out, Usage());
      return 0;
    }
    if (args.empty()) throw UsageError("no command given");
    for (const auto& command : AllCommands()) {
      if (command.name != args[0]) continue;
      const Arguments rest(args.begin() + 1, args.end());
      if (rest.size() == 1 && rest[0] == "--help") {
        WriteText(context.out, "Usage: " + UsageLine(command));
        return 0;
      }
      return command.run(rest, context);
    }
    throw UsageError("unknown command \"" + args[0] + "\"");
  } catch (const UsageError& error) {
    Complain(error.what());
    std::fputs(Usage().c_str(), stderr);
    return 2;
  } catch (const std::exception& error) {  // CommandError and whatever else failed
    Complain(error.what());
    return 1;
  }
}

}  // namespace qm::qmpack
