#include <chrono>
#include <cstdio>
#include <sstream>

#include "package/FileNames.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/PathText.h"
#include "tools/qmpack/package/BuildCommandLine.h"
#include "tools/qmpack/package/Manifest.h"

namespace qm::qmpack {
namespace {

std::string Percent(std::uint64_t part, std::uint64_t whole) {
  char text[32];
  std::snprintf(
      text, sizeof text, "%.1f%%",
      whole == 0 ? 100.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// One line, as makensis and zip end: what went in, what it packed to, what was written, how long
// it took. With -v every file comes first, with the name the setup installs it under.
std::string Summary(const BuildArguments& args, const BuildSummary& summary, double seconds) {
  std::string text;
  std::uint64_t in = 0;
  for (const BuildSummary::File& file : summary.files) {
    in += file.size;
    if (!args.verbose) continue;
    const std::string installed = package::LastPart(file.name);
    text += "  " + file.name + ", " + std::to_string(file.size) + " bytes" +
            (installed == file.name ? "" : ", installed as " + installed) + "\n";
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  const std::size_t count = summary.files.size();
  text += PathText(args.output) + ": " + std::to_string(count) +
          (count == 1 ? " file, " : " files, ") + std::to_string(in) + " bytes in, " +
          std::to_string(summary.archiveBytes) + " packed (" + Percent(summary.archiveBytes, in) +
          "), " + std::to_string(summary.outputBytes) + " bytes out, " + time + ".\n";
  return text;
}

int RunBuildCommand(const Arguments& args, Context& context) {
  const BuildArguments parsed = ParseBuildArguments(args);
  const auto start = std::chrono::steady_clock::now();
  std::ostringstream warnings;
  const BuildSummary summary = RunBuild(parsed, context, warnings);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::fputs(warnings.str().c_str(), stderr);
  if (!parsed.quiet) WriteText(context.out, Summary(parsed, summary, took.count()));
  return 0;
}

// Every key of it, and the files it names beside it.
const char kExampleManifest[] =
    "; Quillmark for Outlook Express\n"
    "[Setup]\n"
    "AppName = Velko Quillmark\n"
    "MailProg = OutlookExpress\n"
    "Version = 1.2.0\n"
    "Comments = \"Signatures and quick replies for your mail\"\n"
    "Support = http://www.velko.example/quillmark/support\n"
    "License = License.rtf\n"
    "Icon = Icon.bmp\n"
    "OELogo = OELogo.bmp\n"
    "Files = product\n";

std::string Indented(const std::string& text, const std::string& indent) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    out += (line.empty() ? "" : indent) + line + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string BuildHelp() {
  std::string text =
      "Checks the manifest and everything it names, then writes the package (a Setup.000\n"
      "container), or with --stub the setup program, and says in one line what it packed: the\n"
      "files, their bytes, the archive's bytes and ratio, the output's bytes and the time.\n"
      "Nothing is written when a check fails; the output is replaced only once it is complete.\n"
      "\n"
      "Options:\n"
      "  -o OUTPUT        the package, or with --stub the setup program, to write (also\n"
      "                   -oOUTPUT, --output OUTPUT, --output=OUTPUT); never an input of the\n"
      "                   build and never inside the Files folder\n"
      "  --stub [STUB]    make the setup program from STUB (or --stub=STUB), by default the\n"
      "                   QuillmarkSetupStub.exe that ships with qmpack; without --stub the\n"
      "                   output is a package, which Windows cannot start\n"
      "  --set KEY=VALUE  a manifest key's value, over the manifest's own; paths in it are\n"
      "                   relative to the current folder (may be given for several keys)\n"
      "  --jobs N         how many files' pieces to deflate at once (1 to 256, of which at\n"
      "                   most 32 run; by default one per processor); the package is the same\n"
      "                   for every N\n"
      "  --level N        how hard to deflate: 1 fastest to 9 smallest (also the manifest's\n"
      "                   Level, which this overrides); 6 when neither gives it\n"
      "  -q, --quiet      no summary line\n"
      "  -v, --verbose    every file packed, and the name the setup installs it under, before\n"
      "                   the summary\n"
      "  -h, --help       this help\n"
      "\n"
      "The manifest: a [Setup] section of KEY = VALUE lines, in UTF-8 (with or without a byte\n"
      "order mark; UTF-16 and other code pages are refused); keys in any letter case; lines\n"
      "starting with ; or # are comments. Paths are relative to the manifest's folder.\n"
      "A value is trimmed of blanks at both ends; in double quotes it is the text between them,\n"
      "blanks kept (Comments = \"  indented\"). Texts must be writable in Windows-1252.\n"
      "SOURCE_DATE_EPOCH, when set, is the time of every file in the archive.\n"
      "Every package gets the product's uninstaller, made from QuillmarkUninstallStub.exe\n"
      "(which ships with qmpack), unless the manifest says Uninstaller = no.\n"
      "\n"
      "What the setup makes of the files:\n"
      "  - The program: for Outlook Express the setup installs, links from the Start Menu, the\n"
      "    Desktop and Quick Launch, starts at log-on and at Finish, and shows as the icon of\n"
      "    its entry the file named AppName, less its first \"Velko \", plus \".Exe\" (AppName\n"
      "    = Velko Quillmark: Quillmark.Exe). build refuses a package without it.\n"
      "  - One folder: the setup makes no folders; every file goes into the destination folder\n"
      "    under its name alone, so the names must differ once their folders are taken away.\n"
      "  - The program group: every installed file gets a link named after it, except\n"
      "    QMUPD.EXE, REGSVR32.EXE and files ending in .000, .DLL, .JDBG, .DAT or .WAV.\n"
      "  - The pictures: Icon and OELogo are drawn transparently, every pixel of the colour of\n"
      "    the bottom-left pixel left out.\n"
      "qmpack check tells each of these for a built package.\n"
      "\n"
      "Keys:\n";
  // The meanings start in one column, past the longest key.
  constexpr std::size_t kColumn = 15;
  for (const ManifestKey& key : ManifestKeys()) {
    std::string name = std::string("  ") + key.name;
    name.resize(kColumn, ' ');
    const std::string meaning = Indented(key.meaning, std::string(kColumn, ' '));
    text += name + meaning.substr(kColumn);
  }
  text += "\nExample manifest (Setup.ini; the files it names lie beside it):\n";
  text += Indented(kExampleManifest, "  ");
  return text;
}

}  // namespace

Command BuildCommand() {
  return {"build",
          "MANIFEST [--stub [STUB]] -o OUTPUT [--set KEY=VALUE ...] [--jobs N] [--level N] "
          "[-q|-v]",
          BuildHelp, RunBuildCommand};
}

}  // namespace qm::qmpack
