#include "tools/qmpack/package/BuildCommandLine.h"

#include "tools/qmpack/package/Manifest.h"
#include "tools/qmpack/package/PackageWriter.h"
#include "tools/qmpack/package/StubEmbedding.h"
#include "tools/qmpack/package/TempFile.h"
#include "tools/qmpack/zip/PathText.h"

namespace qm::qmpack {

namespace fs = std::filesystem;

namespace {

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::string Next(const std::vector<std::string>& args, std::size_t& i, const char* option) {
  if (i + 1 >= args.size()) throw ArgumentError(std::string(option) + " needs a value.");
  return args[++i];
}

}  // namespace

BuildArguments ParseBuildArguments(const std::vector<std::string>& args) {
  BuildArguments result;
  std::vector<std::string> positionals;
  bool stubTaken = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o") {
      if (!result.output.empty()) throw ArgumentError("-o is given twice.");
      result.output = TextPath(Next(args, i, "-o"));
    } else if (arg == "--set") {
      result.sets.push_back(Next(args, i, "--set"));
    } else if (arg == "--stub") {
      if (result.embed) throw ArgumentError("--stub is given twice.");
      result.embed = true;
      if (i + 1 < args.size() && !IsOption(args[i + 1])) {
        result.stub = TextPath(args[++i]);
        stubTaken = positionals.empty();
      }
    } else if (IsOption(arg)) {
      throw ArgumentError("unknown option " + arg + ".");
    } else {
      positionals.push_back(arg);
    }
  }
  // "--stub MANIFEST -o X": the word after --stub was the manifest after all.
  if (positionals.empty() && stubTaken) {
    positionals.push_back(PathText(*result.stub));
    result.stub.reset();
  }
  if (positionals.size() != 1) throw ArgumentError("build takes one MANIFEST.");
  if (result.output.empty()) throw ArgumentError("build needs -o OUTPUT.");
  result.manifest = TextPath(positionals[0]);
  return result;
}

EmbedArguments ParseEmbedArguments(const std::vector<std::string>& args) {
  EmbedArguments result;
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (!result.output.empty()) throw ArgumentError("-o is given twice.");
      result.output = TextPath(Next(args, i, "-o"));
    } else if (IsOption(args[i])) {
      throw ArgumentError("unknown option " + args[i] + ".");
    } else {
      positionals.push_back(args[i]);
    }
  }
  if (positionals.size() != 2) throw ArgumentError("embed takes STUB and PACKAGE.");
  if (result.output.empty()) throw ArgumentError("embed needs -o SETUP_EXE.");
  result.stub = TextPath(positionals[0]);
  result.package = TextPath(positionals[1]);
  return result;
}

void RunBuild(const BuildArguments& args, const fs::path& qmpackProgram,
              platform::FileSystem& files, std::ostream& warnings) {
  Manifest manifest = Manifest::Read(args.manifest);
  for (const std::string& set : args.sets) manifest.Set(set, fs::current_path());
  if (!args.embed) {
    for (const std::string& w : WritePackage(manifest, args.output, files)) warnings << w << "\n";
    return;
  }
  const fs::path stub = args.stub ? *args.stub : DefaultStub(qmpackProgram);
  TempFile package(args.output.string() + ".000");
  for (const std::string& w : WritePackage(manifest, package.Path(), files)) warnings << w << "\n";
  EmbedIntoStub(stub, package.Path(), args.output, files);
}

void RunEmbed(const EmbedArguments& args, platform::FileSystem& files) {
  EmbedIntoStub(args.stub, args.package, args.output, files);
}

}  // namespace qm::qmpack
