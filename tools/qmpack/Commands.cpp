#include "tools/qmpack/Commands.h"

#include "datafile/TDataFile.h"
#include "tools/qmpack/Windows1252.h"

namespace qm::qmpack {

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = {
      ListCommand(), GetCommand(), PutCommand(), DeleteCommand(), BuildCommand(), EmbedCommand(),
  };
  return commands;
}

std::string RecordName(const std::string& utf8) {
  std::string name = Utf8ToWindows1252(utf8);
  if (name.size() > static_cast<std::size_t>(datafile::kNameSize)) {
    throw UsageError("the record name \"" + utf8 + "\" is longer than 36 characters");
  }
  return name;
}

void RequireContainer(Context& context, const std::string& path, const std::string& shown) {
  if (!context.files.FileExists(path)) throw CommandError(shown + ": no such container file");
}

void WriteText(platform::Stream& out, const std::string& text) {
  out.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace qm::qmpack
