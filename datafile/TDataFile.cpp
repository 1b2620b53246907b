#include "datafile/TDataFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "datafile/EntryHeader.h"
#include "datafile/Scramble.h"

namespace qm::datafile {
namespace {

// Payloads and tails move in pieces of this size, so a record of any size costs a fixed 1 MiB
// buffer (large enough that reading a 100 MB record runs as fast as copying the file).
constexpr std::int32_t kChunkSize = 1024 * 1024;
const char kInvalidFormat[] = "Invalid file format.";

using platform::ReadFully;
using platform::WriteFully;

bool Matches(const TEntryHeader& header, const std::string& section, const std::string& ident) {
  if (!platform::SameText(StoredName(header.section), section)) return false;
  return ident == kWildcardIdent || platform::SameText(StoredName(header.ident), ident);
}

}  // namespace

TDataFile::TDataFile(platform::FileSystem& files, const std::string& fileName)
    : fileName_(fileName) {
  ownStream_ = files.FileExists(fileName)
                   ? files.OpenFile(fileName, platform::FileOpen::ReadWriteShared)
                   : files.OpenFile(fileName, platform::FileOpen::CreateExclusive);
  stream_ = ownStream_.get();
  key_ = QM_DATAFILE_KEY;
}

TDataFile::TDataFile(platform::Stream& stream, const std::string& fileName)
    : stream_(&stream), fileName_(fileName) {
  key_ = QM_DATAFILE_KEY;
}

TDataFile::~TDataFile() = default;

void TDataFile::Encode(void* buffer, std::int32_t count) { Decode(buffer, count); }

void TDataFile::Decode(void* buffer, std::int32_t count) {
  ScrambleChunk(key_, static_cast<std::uint8_t*>(buffer), count, 0);
}

// Reads and checks the header at the current position; false at the end of the file or when the
// file ends inside the header. A payload that cannot be there (negative, or past the end of the
// file) is as bad as a wrong magic: nothing after it can be trusted.
bool TDataFile::ReadNextHeader(TEntryHeader& header, std::int64_t fileSize) {
  HeaderBytes bytes{};
  if (ReadFully(*stream_, bytes.data(), kHeaderSize) < kHeaderSize) return false;
  Decode(bytes.data(), kHeaderSize);
  header = UnpackHeader(bytes);
  if (header.magic != kEntryMagic) throw EInvalidOperation(kInvalidFormat);
  const std::int64_t payloadStart = stream_->Position();
  if (header.size < 0 || header.size > fileSize - payloadStart) {
    throw EInvalidOperation(kInvalidFormat);
  }
  return true;
}

bool TDataFile::FindEntry(const std::string& section, const std::string& ident,
                          TEntryHeader& header) {
  CheckNameLength(section);
  CheckNameLength(ident);
  const std::int64_t fileSize = stream_->Seek(0, platform::SeekOrigin::End);
  stream_->Seek(0, platform::SeekOrigin::Begin);
  TEntryHeader candidate;
  while (ReadNextHeader(candidate, fileSize)) {
    if (Matches(candidate, section, ident)) {
      header = candidate;
      return true;
    }
    stream_->Seek(candidate.size, platform::SeekOrigin::Current);
  }
  return false;
}

// Where the last whole entry ends, every header checked on the way; bytes after it are a cut
// header, which no search reads.
std::int64_t TDataFile::EndOfEntries() {
  const std::int64_t fileSize = stream_->Seek(0, platform::SeekOrigin::End);
  std::int64_t end = stream_->Seek(0, platform::SeekOrigin::Begin);
  TEntryHeader header;
  while (ReadNextHeader(header, fileSize)) {
    end = stream_->Seek(header.size, platform::SeekOrigin::Current);
  }
  return end;
}

std::vector<EntryInfo> TDataFile::Entries() {
  const std::int64_t fileSize = stream_->Seek(0, platform::SeekOrigin::End);
  std::int64_t offset = stream_->Seek(0, platform::SeekOrigin::Begin);
  std::vector<EntryInfo> entries;
  TEntryHeader header;
  while (ReadNextHeader(header, fileSize)) {
    entries.push_back({offset, StoredName(header.section), StoredName(header.ident), header.size});
    offset = stream_->Seek(header.size, platform::SeekOrigin::Current);
  }
  return entries;
}

std::int32_t TDataFile::ReadData(const std::string& section, const std::string& ident, void* buffer,
                                 std::int32_t capacity) {
  TEntryHeader header;
  if (!FindEntry(section, ident, header)) return -1;
  if (capacity < header.size) {
    throw EInvalidOperation(
        FormatText("A buffer of %s bytes cannot hold the %s bytes of record \"%s\" in \"%s\".",
                   {std::to_string(capacity), std::to_string(header.size), ident, fileName_}));
  }
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  const std::int32_t got = ReadFully(*stream_, bytes, header.size);
  Decode(bytes, got);
  return got;
}

void TDataFile::CopyFoundPayload(const TEntryHeader& header, platform::Stream& target) {
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(header.size, kChunkSize)));
  std::int64_t offset = 0;
  while (offset < header.size) {
    const auto want =
        static_cast<std::int32_t>(std::min<std::int64_t>(kChunkSize, header.size - offset));
    const std::int32_t got = ReadFully(*stream_, chunk.data(), want);
    if (got <= 0) break;
    ScrambleChunk(key_, chunk.data(), got, offset);
    // The target is filled as a buffer is saved: bytes it cannot take are an error, never a
    // shorter copy reported as whole.
    platform::WriteBuffer(target, chunk.data(), got);
    offset += got;
  }
}

std::int32_t TDataFile::CopyPayload(const std::string& section, const std::string& ident,
                                    platform::Stream& target) {
  TEntryHeader header;
  if (!FindEntry(section, ident, header)) return -1;
  CopyFoundPayload(header, target);
  return header.size;
}

std::int32_t TDataFile::ReadStream(const std::string& section, const std::string& ident,
                                   platform::Stream& stream) {
  TEntryHeader header;
  if (!FindEntry(section, ident, header)) return -1;
  stream.SetSize(0);
  stream.SetPosition(0);
  CopyFoundPayload(header, stream);
  stream.SetPosition(0);
  return header.size;
}

std::string TDataFile::ReadString(const std::string& section, const std::string& ident,
                                  const std::string& defaultText) {
  platform::MemoryStream payload;
  if (ReadStream(section, ident, payload) < 0) return defaultText;
  const auto& bytes = payload.Bytes();
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

// Replaces the entry by a new last entry of count payload bytes that source(buffer, n) delivers
// in order. A short write cuts the file back to where the new entry began, so the container
// never keeps a header whose payload is missing; the count written is returned as reported.
template <typename Source>
std::int32_t TDataFile::AppendEntry(const std::string& section, const std::string& ident,
                                    std::int32_t count, Source&& source) {
  TEntryHeader header;
  header.magic = kEntryMagic;
  header.section = NameField(section);
  header.ident = NameField(ident);
  header.size = count;

  // Refused before anything changes: a bad header anywhere (the new entry would land behind it,
  // out of every search's reach), or a size the file cannot take once the old entry is gone.
  std::int64_t newSize = EndOfEntries() + kHeaderSize + count;
  TEntryHeader old;
  if (FindEntry(section, ident, old)) newSize -= kHeaderSize + std::int64_t{old.size};
  if (count < 0 || newSize >= kFileLimit) RefuseTooLarge(ident, fileName_);

  DeleteEntry(section, ident);
  // Over a cut header at the end, if there is one.
  const std::int64_t entryStart = EndOfEntries();
  if (stream_->Seek(0, platform::SeekOrigin::End) > entryStart) stream_->SetSize(entryStart);
  stream_->SetPosition(entryStart);
  HeaderBytes bytes = PackHeader(header);
  Encode(bytes.data(), kHeaderSize);
  if (WriteFully(*stream_, bytes.data(), kHeaderSize) < kHeaderSize) {
    stream_->SetSize(entryStart);
    return 0;
  }

  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChunkSize)));
  std::int32_t written = 0;
  while (written < count) {
    const std::int32_t want = std::min(kChunkSize, count - written);
    const std::int32_t got = source(chunk.data(), want);
    ScrambleChunk(key_, chunk.data(), std::max(got, 0), written);
    const std::int32_t put = got > 0 ? WriteFully(*stream_, chunk.data(), got) : 0;
    written += put;
    if (got < want || put < got) {
      stream_->SetSize(entryStart);
      break;
    }
  }
  return written;
}

std::int32_t TDataFile::WriteData(const std::string& section, const std::string& ident,
                                  const void* buffer, std::int32_t count) {
  const auto* from = static_cast<const std::uint8_t*>(buffer);
  std::int32_t taken = 0;
  // Copies into the writer's chunk, so the caller's buffer is never scrambled in place.
  return AppendEntry(section, ident, count, [&](std::uint8_t* to, std::int32_t n) {
    std::memcpy(to, from + taken, static_cast<std::size_t>(n));
    taken += n;
    return n;
  });
}

std::int32_t TDataFile::WriteStream(const std::string& section, const std::string& ident,
                                    platform::Stream& stream) {
  const std::int64_t size = stream.Size();
  if (size >= kFileLimit) RefuseTooLarge(ident, fileName_);
  stream.SetPosition(0);
  return AppendEntry(section, ident, static_cast<std::int32_t>(size),
                     [&](std::uint8_t* to, std::int32_t n) { return ReadFully(stream, to, n); });
}

void TDataFile::WriteString(const std::string& section, const std::string& ident,
                            const std::string& text) {
  // The text up to its first zero, then one zero byte.
  const std::string stored = text.substr(0, text.find('\0'));
  const auto size = static_cast<std::int32_t>(stored.size() + 1);
  // A text has no count to hand back: a record the disk did not take whole (the container has
  // cut it off again) is an error, as for a buffer written to a stream.
  if (WriteData(section, ident, stored.c_str(), size) != size) {
    throw EStreamError("Stream write error");
  }
}

// Moves the tail up over the entry in chunks (no second copy of a large package in memory), then
// cuts the file. Payloads are scrambled from their own start, so raw bytes move unchanged. The move
// cannot be undone halfway: a chunk that does not read or write whole raises, before the file is
// cut, and the caller learns that the container is damaged instead of finding entries missing.
void TDataFile::DeleteEntry(const std::string& section, const std::string& ident) {
  TEntryHeader header;
  if (!FindEntry(section, ident, header)) return;
  std::int64_t to = stream_->Position() - kHeaderSize;
  std::int64_t from = stream_->Position() + header.size;
  const std::int64_t fileSize = stream_->Seek(0, platform::SeekOrigin::End);
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min<std::int64_t>(kChunkSize, fileSize - from)));
  while (from < fileSize) {
    const auto want = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), fileSize - from));
    stream_->SetPosition(from);
    if (ReadFully(*stream_, chunk.data(), want) != want) throw EStreamError("Stream read error");
    stream_->SetPosition(to);
    platform::WriteBuffer(*stream_, chunk.data(), want);
    from += want;
    to += want;
  }
  stream_->SetSize(fileSize - kHeaderSize - header.size);
}

}  // namespace qm::datafile
