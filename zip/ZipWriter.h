#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "zip/ArchiveReader.h"
#include "zip/DeflateBlocks.h"
#include "zip/DosTime.h"

namespace qm::zip {

// One file to pack: a file on disk, read while the archive is written, or bytes at hand (a
// program made for the package), which must last until it is written.
struct ZipSource {
  std::string name;  // archive path: Windows-1252, "/" between folders
  std::filesystem::path path;
  const std::vector<std::uint8_t>* bytes = nullptr;  // read instead of path when given
  bool readOnly = false;
  std::uint64_t size = 0;  // when scanned; only progress reports go by it
  DosTime time;
};

// Of the sources read from files: bytes at hand cost no reading and are not counted.
struct ZipProgress {
  std::size_t entriesDone = 0;  // files written whole
  std::uint64_t bytesDone = 0;  // of the files' bytes
};

// The files of an archive, handed to the writer one at a time in archive order, so that a folder
// can still be read while its first files deflate. What a source's bytes point at must last
// until the archive is written.
class ZipSources {
 public:
  virtual ~ZipSources() = default;
  // The next file, or none after the last.
  virtual std::optional<ZipSource> Next() = 0;
  // Sources with their bytes at hand that go after all of Next's, asked for once at the start:
  // each is deflated from then on beside the files, so that a large one (a program made for the
  // package) is not left for the end. The archive is the same as with them last from Next.
  virtual std::vector<ZipSource> Last() { return {}; }
};

// The sources of a list, in its order.
class ZipSourceList : public ZipSources {
 public:
  explicit ZipSourceList(const std::vector<ZipSource>& sources) : sources_(sources) {}
  std::optional<ZipSource> Next() override;

 private:
  const std::vector<ZipSource>& sources_;
  std::size_t next_ = 0;
};

struct ZipOptions {
  // How many deflate at once, the calling thread included (it deflates while it waits for the
  // blocks it writes); 1 deflates on the calling thread alone. Memory stays within a few blocks
  // per thread, and at most kMaxZipWorkers deflate.
  unsigned workers = 1;
  int level = kDefaultDeflateLevel;  // kMinDeflateLevel to kMaxDeflateLevel
  // Told after every piece written, on the calling thread.
  std::function<void(const ZipProgress&)> progress;
};

// At most this many deflate at once, so that their blocks and deflaters stay within some 30 MB.
inline constexpr unsigned kMaxZipWorkers = 32;

// One worker per core; at least one.
unsigned DefaultZipWorkers(unsigned cores);

// Writes a standard ZIP of the sources to out: each file is read once, in blocks that the
// workers deflate (zlib level 6, raw deflate) while this thread writes them in order, so memory
// stays a few blocks per worker whatever the files' sizes; a file that deflate does not shrink is
// read again and stored. Bytes at hand are deflated as one block, so they cost their own size
// once more. The bytes are the same for any number of workers. Fixed "version made by" (2.0,
// MS-DOS) and attributes (archive, plus read-only), no extra fields, no comments: the same
// sources give the same bytes everywhere. Only this thread touches out.
//
// The archive begins where out stands and every offset in it counts from there. out is written
// in order, except that the writer goes back, within the bytes it has written, to finish an
// entry's local header and to cut off data it stores instead: so out may be a part of a larger
// file, such as a record of the package being written, that allows seeking and setting its size
// within it.
void WriteZip(ZipSources& sources, platform::Stream& out, const ZipOptions& options = {});
void WriteZip(const std::vector<ZipSource>& sources, platform::Stream& out,
              const ZipOptions& options = {});

// Writes to out, as WriteZip writes, a copy of the archive with the sources after its last
// entry: the archive's own entries keep their bytes and their places, the directory lists them
// as it did and then the new ones, and the comment stays. The archive is read in pieces through
// archive; it must be one that the strict rules of ReadZipDirectory take (qmpack's check did),
// else the reader's error, naming shownName, is raised.
void AppendToZip(ArchiveReader& archive, const std::string& shownName, ZipSources& sources,
                 platform::Stream& out, const ZipOptions& options = {});
void AppendToZip(ArchiveReader& archive, const std::string& shownName,
                 const std::vector<ZipSource>& sources, platform::Stream& out,
                 const ZipOptions& options = {});

}  // namespace qm::zip
