#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/qmpack/Context.h"

namespace qm::qmpack {

struct BuildArguments {
  std::filesystem::path manifest;
  std::filesystem::path output;
  bool embed = false;                         // --stub given
  std::optional<std::filesystem::path> stub;  // --stub STUB
  std::vector<std::string> sets;              // --set KEY=VALUE, in order
  unsigned jobs = 0;                          // --jobs N; 0: one per core
};

struct EmbedArguments {
  std::filesystem::path stub;
  std::filesystem::path package;
  std::filesystem::path output;
};

// qmpack build MANIFEST -o PACKAGE [--set KEY=VALUE ...] [--jobs N]
// qmpack build MANIFEST --stub [STUB] -o SETUP_EXE [--set KEY=VALUE ...] [--jobs N]
// Options may come before or after the positional arguments. A command line that does not fit
// raises UsageError.
BuildArguments ParseBuildArguments(const std::vector<std::string>& args);
// qmpack embed STUB PACKAGE -o SETUP_EXE
EmbedArguments ParseEmbedArguments(const std::vector<std::string>& args);

// Runs a build through the context's files; warnings go to the stream. The context's program
// locates the default stub. Everything is checked before the output is written, and the output
// is staged beside its place and moved there once complete, so a failure leaves it as it was.
void RunBuild(const BuildArguments& args, Context& context, std::ostream& warnings);
// The same for embedding a ready package into a stub.
void RunEmbed(const EmbedArguments& args, Context& context);

}  // namespace qm::qmpack
