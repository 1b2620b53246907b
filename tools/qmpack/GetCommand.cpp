#include <string>

#include "base/Exception.h"
#include "datafile/TDataFile.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/ContainerSource.h"
#include "tools/qmpack/ProgressLine.h"
#include "tools/qmpack/StagedOutput.h"

namespace qm::qmpack {
namespace {

// The output file as the payload's target: a write it does not take whole is the output's fault
// (a full disk), named after it, never after the container being read.
class OutputFile : public platform::Stream {
 public:
  OutputFile(platform::Stream& file, std::string shown, std::int32_t size)
      : file_(file), shown_(std::move(shown)), size_(size) {}
  std::int32_t Read(void*, std::int32_t) override { return 0; }
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    if (platform::WriteFully(file_, buffer, count) != count) {
      throw CommandError(shown_ + ": could not write all " + std::to_string(size_) + " bytes");
    }
    return count;
  }
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    return file_.Seek(offset, origin);
  }
  void SetSize(std::int64_t size) override { file_.SetSize(size); }

 private:
  platform::Stream& file_;
  std::string shown_;
  std::int32_t size_;
};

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
  ContainerSource source(context, args[0]);
  const std::string missing = args[0] + ": no record " + args[1] + "/" + args[2];
  try {
    datafile::TDataFile& data = source.Container();
    datafile::TEntryHeader header;
    if (!data.FindEntry(section, ident, header)) throw CommandError(missing);
    const auto size = static_cast<std::uint64_t>(header.size);
    if (args.size() == 3) {
      ProgressLine line(context.terminal, "writing " + args[2], 0, size);
      ProgressStream counted(context.out, line);
      CopyRecord(data, section, ident, counted);
      line.Finish();
      return 0;
    }
    // Into a staging file beside the output, moved over it once complete: an error leaves no
    // half file.
    StagedOutput staged(context.files, context.nativePath(args[3]), args[3]);
    {
      platform::Stream& file = staged.Create();
      OutputFile target(file, args[3], header.size);
      ProgressLine line(context.terminal, "writing " + args[3], 0, size);
      ProgressStream counted(target, line);
      CopyRecord(data, section, ident, counted);
      if (file.Size() != header.size) {
        throw CommandError(args[3] + ": could not write all " + std::to_string(header.size) +
                           " bytes");
      }
      line.Finish();
    }
    staged.Commit();
  } catch (const qm::Exception& error) {
    throw CommandError(args[0] + ": " + error.what());
  }
  return 0;
}

std::string GetHelp() {
  return "Writes the payload of record SECTION/IDENT (names in any letter case) to OUTFILE, or\n"
         "to standard output without one. A setup program is read through the package inside\n"
         "it. OUTFILE is replaced only once it is complete.\n";
}

}  // namespace

Command GetCommand() {
  return {"get", "CONTAINER|SETUP_EXE SECTION IDENT [OUTFILE]", GetHelp, RunGet};
}

}  // namespace qm::qmpack
