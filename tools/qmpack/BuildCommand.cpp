#include <cstdio>
#include <sstream>

#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/BuildCommandLine.h"
#include "tools/qmpack/package/Manifest.h"

namespace qm::qmpack {
namespace {

int RunBuildCommand(const Arguments& args, Context& context) {
  std::ostringstream warnings;
  RunBuild(ParseBuildArguments(args), context, warnings);
  std::fputs(warnings.str().c_str(), stderr);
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
      "container), or with --stub the setup program. Nothing is written when a check fails; the\n"
      "output is replaced only once it is complete.\n"
      "\n"
      "Options:\n"
      "  -o OUTPUT        the package, or with --stub the setup program, to write\n"
      "  --stub [STUB]    make the setup program from STUB, by default the\n"
      "                   QuillmarkSetupStub.exe beside qmpack\n"
      "  --set KEY=VALUE  a manifest key's value, over the manifest's own; paths in it are\n"
      "                   relative to the current folder (may be given for several keys)\n"
      "  --jobs N         how many files' pieces to deflate at once (1 to 256; by default one\n"
      "                   per processor); the package is the same for every N\n"
      "\n"
      "The manifest: a [Setup] section of KEY = VALUE lines, in UTF-8; keys in any letter case;\n"
      "lines starting with ; or # are comments. Paths are relative to the manifest's folder.\n"
      "A value is trimmed of blanks at both ends; in double quotes it is the text between them,\n"
      "blanks kept (Comments = \"  indented\"). Texts must be writable in Windows-1252.\n"
      "SOURCE_DATE_EPOCH, when set, is the time of every file in the archive.\n"
      "Every package gets the product's uninstaller, made from QuillmarkUninstallStub.exe\n"
      "beside qmpack, unless the manifest says Uninstaller = no.\n"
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
  return {"build", "MANIFEST [--stub [STUB]] -o OUTPUT [--set KEY=VALUE ...] [--jobs N]", BuildHelp,
          RunBuildCommand};
}

}  // namespace qm::qmpack
