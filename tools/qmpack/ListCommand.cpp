#include "base/Exception.h"
#include "base/Windows1252.h"
#include "datafile/TDataFile.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/ContainerSource.h"

namespace qm::qmpack {
namespace {

int RunList(const Arguments& args, Context& context) {
  if (args.size() != 1) throw UsageError("list takes one container");
  // Offsets are those inside the package, also when it is read out of a Setup.exe.
  ContainerSource source(context, args[0]);
  std::vector<datafile::EntryInfo> entries;
  try {
    datafile::TDataFile& data = source.Container();
    entries = data.Entries();
  } catch (const qm::Exception& error) {
    throw CommandError(args[0] + ": " + error.what());
  }
  // Listed only once the whole container has been read, so a bad one prints nothing.
  std::string text;
  for (const auto& entry : entries) {
    text += std::to_string(entry.offset) + "\t" + platform::Windows1252ToUtf8(entry.section) +
            "\t" + platform::Windows1252ToUtf8(entry.ident) + "\t" + std::to_string(entry.size) +
            "\n";
  }
  WriteText(context.out, text);
  return 0;
}

std::string ListHelp() {
  return "Lists the records of a container, one a line: offset, section, ident and payload\n"
         "size, separated by tabs, names in UTF-8. A setup program is read through the package\n"
         "inside it, with the offsets inside the package.\n";
}

}  // namespace

Command ListCommand() { return {"list", "CONTAINER|SETUP_EXE", ListHelp, RunList}; }

}  // namespace qm::qmpack
