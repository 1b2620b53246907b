#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Stream.h"

namespace qm::qmpack {

// Exit status 2: the command line is wrong; main shows the usage with it.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exit status 1: the work failed; the message names the file and the cause.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a subcommand works with: the platform's files, standard output as a stream, the
// conversion of a UTF-8 path argument to the platform's own form, and the running qmpack's own
// file (the default stub ships beside it).
struct Context {
  platform::FileSystem& files;
  platform::Stream& out;
  std::string (*nativePath)(const std::string& utf8);
  std::filesystem::path program;
};

using Arguments = std::vector<std::string>;  // after the subcommand's name, UTF-8

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments, as --help shows them
  int (*run)(const Arguments& args, Context& context);
};

// Every subcommand, in the order --help lists them; a new one adds a line in Commands.cpp.
const std::vector<Command>& AllCommands();

Command ListCommand();
Command GetCommand();
Command PutCommand();
Command DeleteCommand();
Command BuildCommand();
Command EmbedCommand();

// Helpers the container subcommands share.
// A text argument in Windows-1252; raises UsageError naming what does not convert. Every byte
// can be given, the undefined ones as the C1 controls list shows for them.
std::string Windows1252Argument(const std::string& utf8);
// A record name from the command line, in Windows-1252; refuses one no header can hold.
std::string RecordName(const std::string& utf8);
// Raises CommandError unless the container exists (only put creates one).
void RequireContainer(Context& context, const std::string& path, const std::string& shown);
void WriteText(platform::Stream& out, const std::string& text);

}  // namespace qm::qmpack
