#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace qm::qmpack {

// A command line that does not fit the command's form.
class ArgumentError : public Exception {
 public:
  using Exception::Exception;
};

struct BuildArguments {
  std::filesystem::path manifest;
  std::filesystem::path output;
  bool embed = false;                         // --stub given
  std::optional<std::filesystem::path> stub;  // --stub STUB
  std::vector<std::string> sets;              // --set KEY=VALUE, in order
};

struct EmbedArguments {
  std::filesystem::path stub;
  std::filesystem::path package;
  std::filesystem::path output;
};

// qmpack build MANIFEST -o PACKAGE [--set KEY=VALUE ...]
// qmpack build MANIFEST --stub [STUB] -o SETUP_EXE [--set KEY=VALUE ...]
// Options may come before or after the positional arguments.
BuildArguments ParseBuildArguments(const std::vector<std::string>& args);
// qmpack embed STUB PACKAGE -o SETUP_EXE
EmbedArguments ParseEmbedArguments(const std::vector<std::string>& args);

// Runs a build; warnings go to the stream. qmpackProgram locates the default stub.
void RunBuild(const BuildArguments& args, const std::filesystem::path& qmpackProgram,
              platform::FileSystem& files, std::ostream& warnings);
void RunEmbed(const EmbedArguments& args, platform::FileSystem& files);

}  // namespace qm::qmpack
