#include "tools/qmpack/package/BuildCommandLine.h"

#include "base/Exception.h"
#include "base/PathText.h"
#include "base/Windows1252.h"
#include "datafile/TDataFile.h"
#include "package/PackageNames.h"
#include "pefile/PackageEmbedder.h"
#include "tools/qmpack/CommandErrors.h"
#include "tools/qmpack/FileBytes.h"
#include "tools/qmpack/OptionArguments.h"
#include "tools/qmpack/PathText.h"
#include "tools/qmpack/ProgressLine.h"
#include "tools/qmpack/StagedOutput.h"
#include "tools/qmpack/package/Manifest.h"
#include "tools/qmpack/package/PackageContents.h"
#include "tools/qmpack/package/PackageWriter.h"
#include "tools/qmpack/package/StubEmbedding.h"
#include "tools/qmpack/package/UninstallerStub.h"
#include "zip/ZipWriter.h"

#include <algorithm>
#include <optional>

namespace qm::qmpack {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxJobs = 256;

unsigned JobCount(const std::string& text) {
  unsigned value = 0;
  // A character that is no digit, or a value already past the limit, sets the value to 257, where
  // it stays for the rest of the text. "12x" goes 1, 12, 257; "3000" goes 3, 30, 300, 257. The
  // largest step is 256 * 10 + 9 = 2569, so no length of text overflows the value.
  for (const char c : text) {
    if (c < '0' || c > '9' || value > kMaxJobs) value = kMaxJobs + 1;
    if (value <= kMaxJobs) value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Zero must be refused here, because a job count of 0 means "not given" to ParseBuildArguments
  // and RunBuild. Leading zeros are fine: "007" is 7.
  if (text.empty() || value == 0 || value > kMaxJobs) {
    throw UsageError("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not \"" +
                     text + "\".");
  }
  return value;
}

// -o in any of its forms, once.
bool TakeOutput(OptionArguments& args, fs::path& output) {
  std::string value;
  if (!args.TakeValue("-o", "--output", value)) return false;
  if (!output.empty()) throw UsageError("-o is given twice.");
  if (value.empty()) throw UsageError("-o needs a file name.");
  output = TextPath(value);
  return true;
}

[[noreturn]] void UnknownOption(const std::string& arg) {
  throw UsageError("unknown option " + arg + ".");
}

}  // namespace

BuildArguments ParseBuildArguments(const std::vector<std::string>& args) {
  BuildArguments result;
  std::vector<std::string> positionals;
  bool stubTaken = false;
  OptionArguments in(args);
  std::string value;
  while (!in.Done()) {
    bool hasStub = false;
    if (in.TakeEnd() || TakeOutput(in, result.output)) continue;
    if (in.TakeValue("", "--set", value)) {
      result.sets.push_back(value);
    } else if (in.TakeValue("", "--jobs", value)) {
      if (result.jobs != 0) throw UsageError("--jobs is given twice.");
      result.jobs = JobCount(value);
    } else if (in.TakeValue("", "--level", value)) {
      if (result.level) throw UsageError("--level is given twice.");
      result.level = DeflateLevel(value);
      if (!result.level) {
        throw UsageError("--level takes a number from 1 to 9, not \"" + value + "\".");
      }
    } else if (in.TakeOptionalValue("--stub", value, hasStub)) {
      if (result.embed) throw UsageError("--stub is given twice.");
      result.embed = true;
      if (hasStub) {
        result.stub = TextPath(value);
      } else if (!in.Done() && !in.AtOption() && !in.OptionsEnded()) {
        result.stub = TextPath(in.TakeWord());
        stubTaken = positionals.empty();
      }
    } else if (in.TakeFlag("-q", "--quiet")) {
      result.quiet = true;
    } else if (in.TakeFlag("-v", "--verbose")) {
      result.verbose = true;
    } else if (in.AtOption()) {
      UnknownOption(in.Current());
    } else {
      positionals.push_back(in.TakeWord());
    }
  }
  if (result.quiet && result.verbose) throw UsageError("-q and -v cannot be given together.");
  // "--stub MANIFEST -o X": the word after --stub was the manifest after all.
  if (positionals.empty() && stubTaken) {
    positionals.push_back(PathText(*result.stub));
    result.stub.reset();
  }
  if (positionals.size() != 1) throw UsageError("build takes one MANIFEST.");
  if (result.output.empty()) throw UsageError("build needs -o OUTPUT.");
  result.manifest = TextPath(positionals[0]);
  return result;
}

EmbedArguments ParseEmbedArguments(const std::vector<std::string>& args) {
  EmbedArguments result;
  std::vector<std::string> positionals;
  OptionArguments in(args);
  while (!in.Done()) {
    if (in.TakeEnd() || TakeOutput(in, result.output)) continue;
    if (in.AtOption()) UnknownOption(in.Current());
    positionals.push_back(in.TakeWord());
  }
  if (positionals.size() != 2) throw UsageError("embed takes STUB and PACKAGE.");
  if (result.output.empty()) throw UsageError("embed needs -o SETUP_EXE.");
  result.stub = TextPath(positionals[0]);
  result.package = TextPath(positionals[1]);
  return result;
}

namespace {

std::vector<std::uint8_t> ReadFile(Context& context, const fs::path& path) {
  return ReadFileBytes(context.files, context.NativePath(path));
}

// The stub's own faults are named after it.
pefile::PeImage ReadStub(Context& context, const fs::path& stub) {
  std::vector<std::uint8_t> bytes = ReadFile(context, stub);
  try {
    pefile::PeImage image(std::move(bytes));
    pefile::CheckStub(image);
    return image;
  } catch (const Exception& e) {
    throw Exception("\"" + PathText(stub) + "\": " + e.what());
  }
}

// The package's uninstaller, from the stub that ships with the running qmpack, and its time in the
// archive: that of a folder's file, so that the same stub gives the same package. Its faults are
// named after the stub.
void MakePackageUninstaller(Context& context, PackageContents& contents,
                            std::optional<std::int64_t> fixed) {
  const fs::path stub = ShippedFile(context.program, kUninstallerStubFileName);
  if (!context.files.FileExists(context.NativePath(stub))) {
    throw Exception("The uninstaller stub \"" + PathText(stub) + "\" is not there (qmpack looks " +
                    "beside itself and in " + kShippedFolder +
                    "); set Uninstaller = no to build without it.");
  }
  try {
    contents.uninstallerProgram = MakeUninstaller(
        pefile::PeImage(ReadFile(context, stub)), contents.installedNames,
        contents.Text(package::kAppNameRecord), contents.Text(package::kVersionRecord));
    contents.uninstallerTime =
        fixed ? zip::ToDosTime(*fixed) : zip::ToLocalDosTime(ModificationTime(stub));
  } catch (const std::exception& e) {
    throw Exception("\"" + PathText(stub) + "\": " + e.what());
  }
}

// The setup program into output: the stub with the package's size bytes from package's position
// on, copied in pieces into the staged output, which replaces output once complete. The size
// written.
std::uint64_t WriteSetupProgram(Context& context, const fs::path& output, const fs::path& stubPath,
                                const pefile::PeImage& stub, platform::Stream& package,
                                std::int64_t size, const std::string& appName,
                                const std::string& version) {
  const pefile::VersionTexts texts = SetupVersionTexts(appName, version);
  std::optional<pefile::RewrittenImage> image;
  try {
    image = pefile::LayOutPackageProgram(stub, static_cast<std::uint32_t>(size), texts);
  } catch (const Exception& e) {
    throw Exception("\"" + PathText(stubPath) + "\": " + e.what());
  }
  StagedOutput staged(context.files, context.NativePath(output), PathText(output));
  {
    platform::Stream& file = staged.Create();
    ProgressLine line(context.terminal, "writing " + PathText(output), 0, image->Size());
    ProgressStream counted(file, line);
    try {
      pefile::WriteRewrittenImage(*image, package, counted);
    } catch (const Exception& error) {
      throw CommandError(PathText(output) + ": " + error.what());
    }
    line.Finish();
  }
  staged.Commit();
  return image->Size();
}

}  // namespace

namespace {

// The output's place: a file in a folder that exists. Checked before any work, so that the
// message names what was given, never the staging file that would fail later.
void CheckOutputPlace(Context& context, const fs::path& output) {
  const std::string shown = PathText(output);
  if (context.files.DirectoryExists(context.NativePath(output))) {
    throw CommandError(shown + ": is a folder; -o names the file to write.");
  }
  const fs::path folder = output.parent_path();
  if (folder.empty()) return;
  if (context.files.FileExists(context.NativePath(folder))) {
    throw CommandError(shown + ": \"" + PathText(folder) + "\" is a file, not a folder.");
  }
  if (!context.files.DirectoryExists(context.NativePath(folder))) {
    throw CommandError(shown + ": the folder \"" + PathText(folder) + "\" does not exist.");
  }
}

// The path as the file system resolves it, links and "..", whether or not it exists.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? path.lexically_normal() : resolved;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return Resolved(a) == Resolved(b);
}

bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path inner = Resolved(path);
  const fs::path outer = Resolved(folder);
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// Refuses an output that would replace an input of this build, or land among the files that
// the next build packs.
void CheckOutputIsNoInput(const BuildArguments& args, const Manifest& manifest) {
  const std::string shown = PathText(args.output);
  const auto refuse = [&](const std::string& what) {
    throw CommandError(shown + ": the output would replace " + what +
                       ", an input of this build; write it elsewhere.");
  };
  if (SameFile(args.output, args.manifest)) refuse("the manifest");
  if (args.stub && SameFile(args.output, *args.stub)) refuse("the stub");
  for (const char* key : {"License", "Icon", "OELogo", "Archive"}) {
    const ManifestValue* value = manifest.Find(key);
    if (value && SameFile(args.output, value->Path())) {
      refuse(std::string(key) + " \"" + PathText(value->Path()) + "\"");
    }
  }
  if (const ManifestValue* folder = manifest.Find("Files");
      folder && Inside(args.output, folder->Path())) {
    throw CommandError(shown + ": the output lies inside the Files folder \"" +
                       PathText(folder->Path()) +
                       "\", whose files the next build would pack; write it elsewhere.");
  }
}

bool EndsInExe(const fs::path& path) {
  return platform::SameText(platform::ExtensionOf(PathText(path.filename())), ".exe");
}

}  // namespace

BuildSummary RunBuild(const BuildArguments& args, Context& context, std::ostream& warnings) {
  // A bad setting is its own fault, found before any other.
  const std::optional<std::int64_t> fixedTime = SourceDateEpoch();
  CheckOutputPlace(context, args.output);
  Manifest manifest = Manifest::Read(args.manifest, context);
  for (const std::string& set : args.sets) manifest.Set(set, fs::current_path());
  CheckOutputIsNoInput(args, manifest);
  PackageContents contents = ReadPackageContents(manifest, context);
  for (const std::string& w : contents.warnings) warnings << "qmpack: warning: " << w << "\n";
  if (!args.embed && EndsInExe(args.output)) {
    warnings << "qmpack: warning: " << PathText(args.output)
             << ": without --stub the output is a package (a Setup.000 container), not a program "
                "Windows can start; add --stub to make the setup program.\n";
  }
  if (contents.uninstaller) MakePackageUninstaller(context, contents, fixedTime);
  const std::string output = context.NativePath(args.output);
  zip::ZipOptions zip;
  zip.workers = args.jobs != 0 ? args.jobs : zip::DefaultZipWorkers(context.cores);
  zip.level = args.level.value_or(contents.level);
  std::optional<ProgressLine> line;
  if (contents.folder) {
    // The files' sizes come as each is packed.
    line.emplace(context.terminal, "packing the files", contents.folder->Files().size(),
                 ProgressLine::kUnknownTotal);
    zip.progress = [&line](const zip::ZipProgress& p) { line->Update(p.entriesDone, p.bytesDone); };
  }
  BuildSummary summary;
  const auto summarise = [&](const PackageWritten& written) {
    for (const PackageContents::File& file : written.files) {
      summary.files.push_back({platform::Windows1252ToUtf8(file.name), file.size});
    }
    summary.archiveBytes = written.archiveBytes;
  };
  if (!args.embed) {
    StagedOutput staged(context.files, output, PathText(args.output));
    platform::Stream& stream = staged.Create();
    summarise(WritePackage(contents, stream, context.files, output, zip));
    summary.outputBytes = static_cast<std::uint64_t>(stream.Size());
    staged.Commit();
    if (line) line->Finish();
    return summary;
  }
  // Read first, so that a missing stub fails before any work is done.
  const fs::path stub = args.stub ? *args.stub : DefaultStub(context.program);
  const pefile::PeImage stubImage = ReadStub(context, stub);
  // The package is staged beside the output and goes into the stub from there, in pieces.
  StagedOutput package(context.files, output + ".000", PathText(args.output) + ".000");
  platform::Stream& packageStream = package.Create();
  summarise(WritePackage(contents, packageStream, context.files, output, zip));
  if (line) line->Finish();
  const std::int64_t packageSize = packageStream.Size();
  packageStream.SetPosition(0);
  summary.outputBytes = WriteSetupProgram(context, args.output, stub, stubImage, packageStream,
                                          packageSize, contents.Text(package::kAppNameRecord),
                                          contents.Text(package::kVersionRecord));
  return summary;
}

void RunEmbed(const EmbedArguments& args, Context& context) {
  CheckOutputPlace(context, args.output);
  for (const auto& [input, what] :
       {std::pair{args.stub, "the stub"}, std::pair{args.package, "the package"}}) {
    if (SameFile(args.output, input)) {
      throw CommandError(PathText(args.output) + ": the output would replace " + what +
                         ", an input of this command; write it elsewhere.");
    }
  }
  // Read in pieces: the package is never held whole.
  const std::string shown = "\"" + PathText(args.package) + "\"";
  const auto file =
      context.files.OpenFile(context.NativePath(args.package), platform::FileOpen::Read);
  const std::int64_t size = file->Size();
  // The container's own limit: no package of this system is larger.
  if (size > 0x7FFFFFFF) throw Exception("The file " + shown + " is larger than 2 GiB.");
  char start[2] = {0, 0};
  if (platform::ReadFully(*file, start, 2) == 2 && start[0] == 'M' && start[1] == 'Z') {
    throw Exception(shown + " is a program, not a package.");
  }
  std::string appName;
  std::string version;
  try {
    datafile::TDataFile container(*file, PathText(args.package));
    appName = container.ReadString(package::kSetupSection, package::kAppNameRecord, "");
    version = container.ReadString(package::kSetupSection, package::kVersionRecord, "");
  } catch (const Exception& e) {
    throw Exception(shown + ": " + e.what());
  }
  const pefile::PeImage stub = ReadStub(context, args.stub);
  file->SetPosition(0);
  WriteSetupProgram(context, args.output, args.stub, stub, *file, size, appName, version);
}

}  // namespace qm::qmpack
