#pragma once

#include <cstdint>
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
  std::optional<int> level;                   // --level N, over the manifest's Level
  bool quiet = false;                         // -q: no summary
  bool verbose = false;                       // -v: every file packed, before the summary
};

struct EmbedArguments {
  std::filesystem::path stub;
  std::filesystem::path package;
  std::filesystem::path output;
};

// qmpack build MANIFEST -o PACKAGE [--set KEY=VALUE ...] [--jobs N] [--level N]
// qmpack build MANIFEST --stub [STUB] -o SETUP_EXE [--set KEY=VALUE ...] [--jobs N] [--level N]
// Options may come before or after the positional arguments. A command line that does not fit
// raises UsageError.
BuildArguments ParseBuildArguments(const std::vector<std::string>& args);
// qmpack embed STUB PACKAGE -o SETUP_EXE
EmbedArguments ParseEmbedArguments(const std::vector<std::string>& args);

// What a build packed and wrote, for its summary.
struct BuildSummary {
  struct File {
    std::string name;  // in the archive, UTF-8
    std::uint64_t size = 0;
  };
  std::vector<File> files;  // the uninstaller included
  std::uint64_t archiveBytes = 0;
  std::uint64_t outputBytes = 0;
};

// Runs a build through the context's files; warnings go to the stream, each a line that starts
// "qmpack: warning: ". The context's program locates the default stub. Everything is checked
// before the output is written (its folder, that it is no input of the build), and the output is
// staged beside its place and moved there once complete, so a failure leaves it as it was.
BuildSummary RunBuild(const BuildArguments& args, Context& context, std::ostream& warnings);
// The same for embedding a ready package into a stub.
void RunEmbed(const EmbedArguments& args, Context& context);

}  // namespace qm::qmpack
