#include "datafile/TDataFile.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/ContainerEdit.h"

namespace qm::qmpack {
namespace {

int RunDelete(const Arguments& args, Context& context) {
  if (args.size() != 3) throw UsageError("delete takes a container, a section and an ident");
  const std::string section = RecordName(args[1]);
  const std::string ident = RecordName(args[2]);
  EditContainer(context, context.nativePath(args[0]), args[0], false,
                [&](datafile::TDataFile& data) {
                  datafile::TEntryHeader header;
                  if (!data.FindEntry(section, ident, header)) {
                    throw CommandError(args[0] + ": no record " + args[1] + "/" + args[2]);
                  }
                  data.DeleteEntry(section, ident);
                });
  return 0;
}

std::string DeleteHelp() {
  return "Removes the first record named SECTION/IDENT (names in any letter case) from a\n"
         "container; the records after it move up. The container is changed whole or not at\n"
         "all: the change is made on a copy that replaces it.\n";
}

}  // namespace

Command DeleteCommand() { return {"delete", "CONTAINER SECTION IDENT", DeleteHelp, RunDelete}; }

}  // namespace qm::qmpack
