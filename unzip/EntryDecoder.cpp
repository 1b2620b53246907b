#include "unzip/EntryDecoder.h"

#include <zlib.h>

#include "unzip/CheckedSink.h"
#include "unzip/RangeSource.h"
#include "unzip/ZipFormat.h"

namespace qm::unzip {

namespace {

// Large enough that a big entry is read in few system calls, small enough to stay in the cache.
constexpr std::size_t kInputChunk = 256 * 1024;
constexpr std::size_t kCopyChunk = 256 * 1024;

// What zlib's callbacks work on. They are called from C, so no exception may leave them: a
// failure is a short read or a refused write, which ends the inflate.
struct Feed {
  RangeSource& source;
  std::span<std::uint8_t> buffer;
};

unsigned ReadInput(void* context, z_const unsigned char** next) {
  auto& feed = *static_cast<Feed*>(context);
  try {
    const auto chunk = feed.source.Next(feed.buffer);
    if (!chunk) return 0;
    *next = const_cast<unsigned char*>(chunk->data());  // zlib only reads it
    return static_cast<unsigned>(chunk->size());
  } catch (...) {
    return 0;
  }
}

int WriteOutput(void* context, unsigned char* data, unsigned length) {
  try {
    return static_cast<CheckedSink*>(context)->Put(std::span(data, length)) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace

// zlib's callback inflate, which unpacks straight into its 32 KB window and hands each window
// full on, instead of copying every output into the window as inflate() does: the faster of
// the two for whole streams, and each piece is still in the cache for the CRC.
struct EntryDecoder::Inflater {
  z_stream z{};
  std::vector<unsigned char> window = std::vector<unsigned char>(1u << MAX_WBITS);
  bool ready = false;
  Inflater() { ready = inflateBackInit(&z, MAX_WBITS, window.data()) == Z_OK; }
  ~Inflater() {
    if (ready) inflateBackEnd(&z);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

EntryDecoder::EntryDecoder() : input_(kInputChunk), output_(kCopyChunk) {}

EntryDecoder::~EntryDecoder() = default;

bool EntryDecoder::Decode(ArchiveReader& archive, const ZipEntry& entry, platform::Stream& out) {
  if (entry.method == zip::kStored) return Copy(archive, entry, out);
  if (entry.method == zip::kDeflated) return Inflate(archive, entry, out);
  return false;
}

bool EntryDecoder::Copy(ArchiveReader& archive, const ZipEntry& entry, platform::Stream& out) {
  RangeSource source(archive, entry.dataOffset, entry.compressedSize);
  CheckedSink sink(out, entry.size);
  while (source.Remaining() > 0) {
    const auto chunk = source.Next(output_);
    if (!chunk || !sink.Put(*chunk)) return false;
  }
  return sink.Complete(entry.crc);
}

bool EntryDecoder::Inflate(ArchiveReader& archive, const ZipEntry& entry, platform::Stream& out) {
  if (!inflater_) inflater_ = std::make_unique<Inflater>();
  if (!inflater_->ready) return false;
  z_stream& z = inflater_->z;
  RangeSource source(archive, entry.dataOffset, entry.compressedSize);
  CheckedSink sink(out, entry.size);
  Feed feed{source, input_};
  z.next_in = nullptr;
  z.avail_in = 0;
  // Z_BUF_ERROR: the input ran out (cut data) or the sink refused; Z_DATA_ERROR: damaged data.
  if (inflateBack(&z, ReadInput, &feed, WriteOutput, &sink) != Z_STREAM_END) return false;
  // Bytes left behind the stream's end mean its compressed size is not the one declared.
  return z.avail_in == 0 && source.Remaining() == 0 && sink.Complete(entry.crc);
}

}  // namespace qm::unzip
