#include <memory>
#include <string>

#include "datafile/TDataFile.h"
#include "platform/Exception.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/ContainerSource.h"

namespace qm::qmpack {
namespace {

// A file that disappears again unless the work that fills it is kept.
class PendingFile {
 public:
  PendingFile(platform::FileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  ~PendingFile() {
    if (!kept_) files_.DeleteFile(path_);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  void Keep() { kept_ = true; }

 private:
  platform::FileSystem& files_;
  std::string path_;
  bool kept_ = false;
};

// A staging name beside the output that no file or folder has yet: creating it empties what it
// names, and a user's own file must not be the one emptied and then removed.
std::string UnusedPartialName(platform::FileSystem& files, const std::string& output) {
  std::string partial = output + ".qmpack-part";
  for (int n = 1; files.FileExists(partial) || files.DirectoryExists(partial); ++n) {
    partial = output + ".qmpack-part" + std::to_string(n);
  }
  return partial;
}

// Streams the payload into the target; false when no record matches.
bool CopyRecord(datafile::TDataFile& data, const std::string& section, const std::string& ident,
                platform::Stream& target) {
  return data.CopyPayload(section, ident, target) >= 0;
}

int RunGet(const Arguments& args, Context& context) {
  if (args.size() != 3 && args.size() != 4) {
    throw UsageError("get takes a container, a section, an ident and an optional output file");
  }
  const std::string section = RecordName(args[1]);
  const std::string ident = RecordName(args[2]);
  const ContainerSource source(context, args[0]);
  const std::string missing = args[0] + ": no record " + args[1] + "/" + args[2];
  try {
    datafile::TDataFile data(context.files, source.Path());
    if (args.size() == 3) {
      if (!CopyRecord(data, section, ident, context.out)) throw CommandError(missing);
      return 0;
    }
    // Into a file beside the output first, renamed once complete: an error leaves no half file.
    datafile::TEntryHeader header;
    if (!data.FindEntry(section, ident, header)) throw CommandError(missing);
    const std::string output = context.nativePath(args[3]);
    const std::string partial = UnusedPartialName(context.files, output);
    PendingFile pending(context.files, partial);
    {
      std::unique_ptr<platform::Stream> target;
      try {
        target = context.files.OpenFile(partial, platform::FileOpen::CreateExclusive);
      } catch (const qm::Exception& error) {
        throw CommandError(args[3] + ": " + error.what());
      }
      CopyRecord(data, section, ident, *target);
      if (target->Size() != header.size) {
        throw CommandError(args[3] + ": could not write all " + std::to_string(header.size) +
                           " bytes");
      }
    }
    if (context.files.FileExists(output) && !context.files.DeleteFile(output)) {
      throw CommandError(args[3] + ": cannot replace the file");
    }
    if (!context.files.RenameFile(partial, output)) {
      throw CommandError(args[3] + ": cannot create the file");
    }
    pending.Keep();
  } catch (const qm::Exception& error) {
    throw CommandError(args[0] + ": " + error.what());
  }
  return 0;
}

}  // namespace

Command GetCommand() { return {"get", "CONTAINER|SETUP_EXE SECTION IDENT [OUTFILE]", RunGet}; }

}  // namespace qm::qmpack
