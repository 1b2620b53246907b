#include "datafile/TDataFile.h"
#include "platform/Exception.h"
#include "tools/qmpack/Commands.h"

namespace qm::qmpack {
namespace {

int RunDelete(const Arguments& args, Context& context) {
  if (args.size() != 3) throw UsageError("delete takes a container, a section and an ident");
  const std::string section = RecordName(args[1]);
  const std::string ident = RecordName(args[2]);
  const std::string path = context.nativePath(args[0]);
  RequireContainer(context, path, args[0]);
  try {
    datafile::TDataFile data(context.files, path);
    datafile::TEntryHeader header;
    if (!data.FindEntry(section, ident, header)) {
      throw CommandError(args[0] + ": no record " + args[1] + "/" + args[2]);
    }
    data.DeleteEntry(section, ident);
  } catch (const qm::Exception& error) {
    throw CommandError(args[0] + ": " + error.what());
  }
  return 0;
}

}  // namespace

Command DeleteCommand() { return {"delete", "CONTAINER SECTION IDENT", RunDelete}; }

}  // namespace qm::qmpack
