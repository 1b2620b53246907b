#include "zip/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <span>

#include "base/Exception.h"
#include "platform/FileSystem.h"
#include "zip/Crc32.h"
#include "zip/DeflateBlocks.h"
#include "zip/RangeSource.h"
#include "zip/ZipDirectory.h"
#include "zip/ZipRecords.h"

namespace qm::zip {

namespace {

// A path as the UTF-8 text that qmpack's messages show.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

constexpr std::size_t kChunk = 1 << 20;
constexpr std::uint64_t kZipLimit = 0xFFFFFFFFull;  // no ZIP64

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A source as messages name it: its file, or its name in the archive when its bytes are at hand.
std::string Shown(const ZipSource& s) { return s.bytes != nullptr ? s.name : PathText(s.path); }

File Open(const ZipSource& s) {
  File file(std::fopen(s.path.string().c_str(), "rb"));
  if (!file) throw Exception("Cannot open file \"" + PathText(s.path) + "\".");
  return file;
}

// The archive's stream behind a buffer, so that the many small pieces of an archive of small
// files (headers, short data) reach the system as a few large writes. Flush before the end.
class Output {
 public:
  explicit Output(platform::Stream& out) : out_(out), flushed_(Tell(out)) {
    buffer_.reserve(kBuffer);
  }

  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (buffer_.size() + size > kBuffer) Flush();
    if (size >= kBuffer) {
      Write(p, size);
      flushed_ += size;
      return;
    }
    buffer_.insert(buffer_.end(), p, p + size);
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) { Bytes(bytes.data(), bytes.size()); }
  std::uint64_t Position() const { return flushed_ + buffer_.size(); }
  void Seek(std::uint64_t at) {
    Flush();
    out_.SetPosition(static_cast<std::int64_t>(at));
    flushed_ = at;
  }
  void Truncate(std::uint64_t size) {
    Flush();
    out_.SetSize(static_cast<std::int64_t>(size));
  }
  void Flush() {
    Write(buffer_.data(), buffer_.size());
    flushed_ += buffer_.size();
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  static std::uint64_t Tell(platform::Stream& out) {
    return static_cast<std::uint64_t>(out.Position());
  }
  void Write(const std::uint8_t* p, std::size_t size) {
    while (size > 0) {
      const auto part = static_cast<std::int32_t>(std::min<std::size_t>(size, 1 << 30));
      if (out_.Write(p, part) != part) {
        throw Exception("Cannot write the archive: the disk is full.");
      }
      p += part;
      size -= part;
    }
  }

  platform::Stream& out_;
  std::uint64_t flushed_;  // the stream's position, where the buffer's bytes go
  std::vector<std::uint8_t> buffer_;
};

// The sources' files read in order, block by block, each block carrying what its deflate needs.
// Sources are taken from the list as their turn comes and kept until their entry is written.
class BlockReader {
 public:
  struct Piece {
    std::size_t entry = 0;
    const ZipSource* atHand = nullptr;  // a source of Last(), kept by the writer
    bool first = false;
    std::shared_ptr<DeflateBlock> block;
  };

  explicit BlockReader(ZipSources& sources) : sources_(sources) {}

  // The next block, or none once every file has been read.
  std::optional<Piece> Next() {
    if (!open_) {
      if (done_) return std::nullopt;
      std::optional<ZipSource> next = sources_.Next();
      if (!next) {
        done_ = true;
        return std::nullopt;
      }
      taken_.push_back(std::move(*next));
      open_ = true;
    }
    const std::size_t entry = firstTaken_ + taken_.size() - 1;
    const ZipSource& source = taken_.back();
    if (source.bytes != nullptr) {
      Piece piece = AtHand(source);
      piece.entry = entry;
      piece.atHand = nullptr;
      open_ = false;
      return piece;
    }
    Piece piece;
    piece.entry = entry;
    piece.first = !file_;
    if (!file_) file_ = Open(source);
    piece.block = Fresh();
    DeflateBlock& block = *piece.block;
    block.dictionary.swap(dictionary_);
    dictionary_.clear();
    block.input.resize(kDeflateBlockSize);
    const std::size_t got = std::fread(block.input.data(), 1, block.input.size(), file_.get());
    if (std::ferror(file_.get())) Fail(source);
    block.input.resize(got);
    block.last = got < kDeflateBlockSize || AtEnd(source);
    if (block.last) {
      file_.reset();
      open_ = false;
    } else {
      dictionary_.assign(block.input.end() - kDeflateWindow, block.input.end());
    }
    return piece;
  }

  // Bytes at hand go to the deflater as one block, one raw deflate stream of them all: the bytes
  // qmpack wrote for its uninstaller when it was added to a finished archive.
  Piece AtHand(const ZipSource& source) {
    Piece piece;
    piece.atHand = &source;
    piece.first = true;
    piece.block = Fresh();
    piece.block->dictionary.clear();
    piece.block->input.assign(source.bytes->begin(), source.bytes->end());
    piece.block->last = true;
    return piece;
  }

  const ZipSource& Source(std::size_t entry) const { return taken_[entry - firstTaken_]; }
  // The entry is written: its source is no longer needed (entries are written in order).
  void Written(std::size_t entry) {
    while (firstTaken_ <= entry && taken_.size() > (open_ ? 1u : 0u)) {
      taken_.pop_front();
      ++firstTaken_;
    }
  }

  // A block written out comes back for another piece, so the buffers of a few blocks serve the
  // whole archive instead of each piece allocating (and the system zeroing) its own.
  void Recycle(std::shared_ptr<DeflateBlock> block) { spare_.push_back(std::move(block)); }

 private:
  std::shared_ptr<DeflateBlock> Fresh() {
    if (spare_.empty()) return std::make_shared<DeflateBlock>();
    std::shared_ptr<DeflateBlock> block = std::move(spare_.back());
    spare_.pop_back();
    block->last = false;
    block->crc = 0;
    block->error = nullptr;
    return block;
  }

  bool AtEnd(const ZipSource& source) {
    const int c = std::fgetc(file_.get());
    if (c == EOF) {
      if (std::ferror(file_.get())) Fail(source);
      return true;
    }
    std::ungetc(c, file_.get());
    return false;
  }
  [[noreturn]] static void Fail(const ZipSource& source) {
    throw Exception("Cannot read file \"" + PathText(source.path) + "\".");
  }

  ZipSources& sources_;
  std::deque<ZipSource> taken_;  // from entry firstTaken_ on
  std::size_t firstTaken_ = 0;
  bool open_ = false;  // the last source taken still has blocks to read
  bool done_ = false;
  File file_;
  std::vector<std::uint8_t> dictionary_;
  std::vector<std::shared_ptr<DeflateBlock>> spare_;
};

// Copies the file as it is, checking that it did not change since it was deflated.
void Store(const ZipSource& s, Output& out, std::vector<std::uint8_t>& in,
           const EntryRecord& before) {
  const File file = Open(s);
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  while (true) {
    const std::size_t got = std::fread(in.data(), 1, in.size(), file.get());
    if (std::ferror(file.get())) throw Exception("Cannot read file \"" + PathText(s.path) + "\".");
    crc = UpdateCrc32(crc, std::span<const std::uint8_t>(in.data(), got));
    size += got;
    out.Bytes(in.data(), got);
    if (got < in.size()) break;
  }
  if (crc != before.crc || size != before.size) {
    throw Exception("The file \"" + PathText(s.path) + "\" changed while it was packed.");
  }
}

struct CentralEntry {
  std::string name;
  bool readOnly;
  EntryRecord written;
  std::uint64_t offset;
};

// An archive being written into out from where out stands: bytes copied as they are, entries
// streamed from their sources, then the directory and the end record. Offsets count from where
// the archive began.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(platform::Stream& out) : o_(out), base_(o_.Position()) {}

  // length bytes of another archive from offset on, as they are.
  void Copy(ArchiveReader& archive, std::uint64_t offset, std::uint64_t length) {
    RangeSource source(archive, offset, length);
    while (source.Remaining() > 0) {
      const auto chunk = source.Next(in_);
      if (!chunk) throw Exception("Cannot read the archive.");
      o_.Bytes(chunk->data(), chunk->size());
    }
    CheckSize();
  }

  void Add(ZipSources& sources, const ZipOptions& options);

  // The directory: the records of the copied entries (copiedCount of them, the bytes from
  // offset on) first, then those of the entries added; the end record with the comment.
  void Finish(ArchiveReader* copied, std::uint64_t offset, std::uint64_t length,
              std::uint64_t copiedCount, std::span<const std::uint8_t> comment) {
    const std::uint64_t directory = o_.Position() - base_;
    if (copied != nullptr) Copy(*copied, offset, length);
    for (const CentralEntry& e : central_) {
      o_.Bytes(CentralRecord(e.name, e.written,
                             platform::kAttrArchive | (e.readOnly ? platform::kAttrReadOnly : 0),
                             e.offset));
    }
    CheckSize();
    const std::uint64_t count = copiedCount + central_.size();
    if (count > kZip64Count) {
      throw Exception("The files are too many for a ZIP archive (65535).");
    }
    o_.Bytes(EndRecord(count, o_.Position() - base_ - directory, directory, comment));
    o_.Flush();
  }

 private:
  [[noreturn]] static void TooLarge() {
    throw Exception("The files are too large for a ZIP archive (4 GB).");
  }
  void CheckSize() const {
    if (o_.Position() - base_ > kZipLimit) TooLarge();
  }

  Output o_;
  std::uint64_t base_;
  std::vector<std::uint8_t> in_ = std::vector<std::uint8_t>(kChunk);
  std::vector<CentralEntry> central_;
};

void ArchiveWriter::Add(ZipSources& sources, const ZipOptions& options) {
  // One thread deflates on this thread alone; more deflate on their own while this one reads the
  // files, writes what they made in order, and deflates too while it waits, holding only so many
  // blocks at a time.
  const unsigned workers = std::clamp(options.workers, 1u, kMaxZipWorkers);
  DeflatePool pool(workers, options.level);
  // A block in flight holds its input, its dictionary and its output: some 300 KB.
  constexpr std::size_t kMaxInFlight = 64;
  const std::size_t inFlightLimit =
      workers == 1 ? 1 : std::min(4 * std::size_t{workers} + 4, kMaxInFlight);
  BlockReader reader(sources);
  // Submitted first, written last.
  const std::vector<ZipSource> lastSources = sources.Last();
  std::deque<BlockReader::Piece> last;
  for (const ZipSource& s : lastSources) {
    if (s.bytes == nullptr) throw Exception("The path \"" + s.name + "\" has no bytes at hand.");
    last.push_back(reader.AtHand(s));
    pool.Submit(last.back().block);
  }
  std::deque<BlockReader::Piece> inFlight;
  ZipProgress progress;
  std::uint64_t offset = 0;
  std::uint64_t dataStart = 0;
  EntryRecord w;
  for (;;) {
    while (inFlight.size() < inFlightLimit) {
      std::optional<BlockReader::Piece> piece = reader.Next();
      if (!piece) {
        for (BlockReader::Piece& p : last) inFlight.push_back(std::move(p));
        last.clear();
        break;
      }
      pool.Submit(piece->block);
      inFlight.push_back(std::move(*piece));
    }
    if (inFlight.empty()) break;
    BlockReader::Piece piece = std::move(inFlight.front());
    inFlight.pop_front();
    pool.Wait(*piece.block);
    const DeflateBlock& block = *piece.block;
    if (block.error) std::rethrow_exception(block.error);
    const ZipSource& s = piece.atHand != nullptr ? *piece.atHand : reader.Source(piece.entry);
    if (piece.first && s.name.size() > 0xFFFF) {
      throw Exception("The path \"" + Shown(s) + "\" is too long.");
    }
    if (piece.first && block.last) {
      // A file of one block, most of them: all is known, so its header goes first, final, and
      // the data that deflate did not shrink is at hand to be stored.
      const bool store = block.packed.size() >= block.input.size();
      const std::vector<std::uint8_t>& data = store ? block.input : block.packed;
      const EntryRecord one{store ? kStored : kDeflated, s.time, block.crc, data.size(),
                            block.input.size()};
      const std::uint64_t at = o_.Position();
      o_.Bytes(LocalHeader(s.name, one));
      o_.Bytes(data);
      CheckSize();
      central_.push_back({s.name, s.readOnly, one, at - base_});
      const bool atHand = s.bytes != nullptr;
      if (piece.atHand == nullptr) reader.Written(piece.entry);
      reader.Recycle(std::move(piece.block));
      if (atHand) continue;
      progress.bytesDone += block.input.size();
      ++progress.entriesDone;
      if (options.progress) options.progress(progress);
      continue;
    }
    if (piece.first) {
      offset = o_.Position();
      w = EntryRecord{kDeflated, s.time, 0, 0, 0};
      o_.Bytes(LocalHeader(s.name, w));
      dataStart = o_.Position();
    }
    o_.Bytes(block.packed);
    w.compressedSize += block.packed.size();
    w.size += block.input.size();
    w.crc = static_cast<std::uint32_t>(
        crc32_combine(w.crc, block.crc, static_cast<z_off_t>(block.input.size())));
    progress.bytesDone += block.input.size();
    if (block.last) {
      if (w.compressedSize >= w.size) {
        o_.Seek(dataStart);
        Store(s, o_, in_, w);
        w.method = kStored;
        w.compressedSize = w.size;
        o_.Truncate(dataStart + w.size);
      }
      if (w.size > kZipLimit) TooLarge();
      CheckSize();
      const std::uint64_t end = o_.Position();
      o_.Seek(offset);
      o_.Bytes(LocalHeader(s.name, w));
      o_.Seek(end);
      central_.push_back({s.name, s.readOnly, w, offset - base_});
      reader.Written(piece.entry);
      ++progress.entriesDone;
    }
    reader.Recycle(std::move(piece.block));
    if (options.progress) options.progress(progress);
  }
}

}  // namespace

std::optional<ZipSource> ZipSourceList::Next() {
  if (next_ == sources_.size()) return std::nullopt;
  return sources_[next_++];
}

unsigned DefaultZipWorkers(unsigned cores) { return std::clamp(cores, 1u, kMaxZipWorkers); }

void WriteZip(ZipSources& sources, platform::Stream& out, const ZipOptions& options) {
  ArchiveWriter writer(out);
  writer.Add(sources, options);
  writer.Finish(nullptr, 0, 0, 0, {});
}

void WriteZip(const std::vector<ZipSource>& sources, platform::Stream& out,
              const ZipOptions& options) {
  ZipSourceList list(sources);
  WriteZip(list, out, options);
}

void AppendToZip(ArchiveReader& archive, const std::string& shownName,
                 const std::vector<ZipSource>& sources, platform::Stream& out,
                 const ZipOptions& options) {
  ZipSourceList list(sources);
  AppendToZip(archive, shownName, list, out, options);
}

void AppendToZip(ArchiveReader& archive, const std::string& shownName, ZipSources& sources,
                 platform::Stream& out, const ZipOptions& options) {
  const DirectoryPlace place = ReadZipDirectory(archive, shownName, DirectoryRules::Strict).place;
  std::vector<std::uint8_t> comment(
      static_cast<std::size_t>(archive.Size() - place.end - kEndSize));
  if (!archive.ReadAt(place.end + kEndSize, comment)) throw Exception("Cannot read the archive.");
  ArchiveWriter writer(out);
  writer.Copy(archive, 0, place.start);
  writer.Add(sources, options);
  writer.Finish(&archive, place.start, place.size, place.count, comment);
}

}  // namespace qm::zip
