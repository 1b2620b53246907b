#include "datafile/RecordStream.h"

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "datafile/EntryHeader.h"
#include "datafile/Scramble.h"

namespace qm::datafile {

namespace {

constexpr std::int32_t kChunkSize = 1024 * 1024;

void WriteHeader(platform::Stream& file, TDataFile& container, std::int64_t at,
                 const TEntryHeader& header) {
  HeaderBytes bytes = PackHeader(header);
  container.Encode(bytes.data(), kHeaderSize);
  file.SetPosition(at);
  platform::WriteBuffer(file, bytes.data(), kHeaderSize);
}

}  // namespace

RecordStream::RecordStream(TDataFile& container, const std::string& section,
                           const std::string& ident)
    : container_(container), file_(*container.stream_), ident_(ident) {
  header_.magic = kEntryMagic;
  header_.section = NameField(section);
  header_.ident = NameField(ident);
  // Refused before anything changes: a bad header anywhere, behind which the new record would
  // land out of every search's reach.
  container.EndOfEntries();
  container.DeleteEntry(section, ident);
  // Over a cut header at the end, if there is one.
  entryStart_ = container.EndOfEntries();
  if (file_.Seek(0, platform::SeekOrigin::End) > entryStart_) file_.SetSize(entryStart_);
  CheckRoom(0);
  try {
    WriteHeader(file_, container_, entryStart_, header_);
  } catch (...) {
    file_.SetSize(entryStart_);
    throw;
  }
}

RecordStream::~RecordStream() {
  if (finished_) return;
  try {
    file_.SetSize(entryStart_);
  } catch (...) {
    // The container is being given up on already; its owner learns of the failure that did.
  }
}

void RecordStream::CheckRoom(std::int64_t end) const {
  if (entryStart_ + kHeaderSize + end >= kFileLimit) {
    RefuseTooLarge(ident_, container_.fileName_);
  }
}

std::int32_t RecordStream::Read(void* buffer, std::int32_t count) {
  const auto want =
      static_cast<std::int32_t>(std::min<std::int64_t>(std::max(count, 0), size_ - position_));
  if (want <= 0) return 0;
  file_.SetPosition(entryStart_ + kHeaderSize + position_);
  auto* to = static_cast<std::uint8_t*>(buffer);
  const std::int32_t got = platform::ReadFully(file_, to, want);
  ScrambleChunk(container_.key_, to, std::max(got, 0), position_);
  position_ += std::max(got, 0);
  return got;
}

std::int32_t RecordStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  CheckRoom(position_ + count);
  file_.SetPosition(entryStart_ + kHeaderSize + position_);
  const auto* from = static_cast<const std::uint8_t*>(buffer);
  std::int32_t written = 0;
  while (written < count) {
    const std::int32_t n = std::min(kChunkSize, count - written);
    // Scrambled in a copy: the caller's bytes are never changed.
    chunk_.resize(static_cast<std::size_t>(n));
    std::memcpy(chunk_.data(), from + written, chunk_.size());
    ScrambleChunk(container_.key_, chunk_.data(), n, position_);
    const std::int32_t put = platform::WriteFully(file_, chunk_.data(), n);
    written += std::max(put, 0);
    position_ += std::max(put, 0);
    size_ = std::max(size_, position_);
    if (put < n) break;
  }
  return written;
}

std::int64_t RecordStream::Seek(std::int64_t offset, platform::SeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == platform::SeekOrigin::Current) base = position_;
  if (origin == platform::SeekOrigin::End) base = size_;
  const std::int64_t target = base + offset;
  // Bytes past the end would be the file's zeros, which are no scrambled payload.
  if (target < 0 || target > size_) throw EStreamError("Stream seek error");
  position_ = target;
  return position_;
}

void RecordStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Stream size error");
  if (size <= size_) {
    file_.SetSize(entryStart_ + kHeaderSize + size);
    size_ = size;
    position_ = std::min(position_, size_);
    return;
  }
  const std::int64_t keep = position_;
  position_ = size_;
  const std::vector<std::uint8_t> zeros(
      static_cast<std::size_t>(std::min<std::int64_t>(kChunkSize, size - size_)), 0);
  while (size_ < size) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(zeros.size()), size - size_));
    if (Write(zeros.data(), n) != n) throw EStreamError("Stream write error");
  }
  position_ = keep;
}

std::int32_t RecordStream::Finish() {
  header_.size = static_cast<std::int32_t>(size_);
  WriteHeader(file_, container_, entryStart_, header_);
  file_.SetPosition(entryStart_ + kHeaderSize + size_);
  finished_ = true;
  return header_.size;
}

}  // namespace qm::datafile
