#include "tools/qmpack/zip/ZipWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "platform/ByteOrder.h"
#include "platform/Exception.h"
#include "tools/qmpack/PathText.h"

namespace qm::qmpack {

namespace {

using platform::AppendU16;
using platform::AppendU32;

constexpr std::size_t kChunk = 1 << 20;
constexpr std::uint16_t kVersionMadeBy = 20;  // 2.0, host 0 (MS-DOS): the attributes are DOS ones
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr std::uint64_t kZipLimit = 0xFFFFFFFFull;  // no ZIP64

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const ZipSource& s) {
  File file(std::fopen(s.path.string().c_str(), "rb"));
  if (!file) throw Exception("Cannot open file \"" + PathText(s.path) + "\".");
  return file;
}

class Output {
 public:
  explicit Output(platform::Stream& out) : out_(out) {}

  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const auto part = static_cast<std::int32_t>(std::min<std::size_t>(size, 1 << 30));
      if (out_.Write(p, part) != part)
        throw Exception("Cannot write the archive: the disk is full.");
      p += part;
      size -= part;
    }
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) { Bytes(bytes.data(), bytes.size()); }
  std::uint64_t Position() { return static_cast<std::uint64_t>(out_.Position()); }
  void Seek(std::uint64_t at) { out_.SetPosition(static_cast<std::int64_t>(at)); }
  void Truncate(std::uint64_t size) { out_.SetSize(static_cast<std::int64_t>(size)); }

 private:
  platform::Stream& out_;
};

struct Written {
  std::uint16_t method = kStored;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
};

struct Deflater {
  z_stream z{};
  Deflater() {
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw Exception("Cannot start the compressor.");
    }
  }
  ~Deflater() { deflateEnd(&z); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

Written Deflate(const ZipSource& s, Output& out, std::vector<std::uint8_t>& in,
                std::vector<std::uint8_t>& packed) {
  const File file = Open(s);
  Deflater d;
  Written w;
  w.method = kDeflated;
  w.crc = crc32(0, nullptr, 0);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const std::size_t got = std::fread(in.data(), 1, in.size(), file.get());
    if (std::ferror(file.get())) throw Exception("Cannot read file \"" + PathText(s.path) + "\".");
    if (got < in.size()) flush = Z_FINISH;
    w.crc = crc32(w.crc, in.data(), static_cast<uInt>(got));
    w.size += got;
    d.z.next_in = in.data();
    d.z.avail_in = static_cast<uInt>(got);
    do {
      d.z.next_out = packed.data();
      d.z.avail_out = static_cast<uInt>(packed.size());
      deflate(&d.z, flush);
      const std::size_t made = packed.size() - d.z.avail_out;
      out.Bytes(packed.data(), made);
      w.compressed += made;
    } while (d.z.avail_out == 0);
  }
  return w;
}

// Copies the file as it is, checking that it did not change since it was deflated.
void Store(const ZipSource& s, Output& out, std::vector<std::uint8_t>& in, const Written& before) {
  const File file = Open(s);
  std::uint32_t crc = crc32(0, nullptr, 0);
  std::uint64_t size = 0;
  while (true) {
    const std::size_t got = std::fread(in.data(), 1, in.size(), file.get());
    if (std::ferror(file.get())) throw Exception("Cannot read file \"" + PathText(s.path) + "\".");
    crc = crc32(crc, in.data(), static_cast<uInt>(got));
    size += got;
    out.Bytes(in.data(), got);
    if (got < in.size()) break;
  }
  if (crc != before.crc || size != before.size) {
    throw Exception("The file \"" + PathText(s.path) + "\" changed while it was packed.");
  }
}

struct CentralEntry {
  const ZipSource* source;
  Written written;
  std::uint64_t offset;
};

void LocalHeader(Output& out, const ZipSource& s, const Written& w) {
  std::vector<std::uint8_t> h;
  AppendU32(h, 0x04034B50);
  AppendU16(h, w.method == kDeflated ? 20 : 10);
  AppendU16(h, 0);  // flags: no descriptor, names in the DOS code page
  AppendU16(h, w.method);
  AppendU16(h, s.time.time);
  AppendU16(h, s.time.date);
  AppendU32(h, w.crc);
  AppendU32(h, static_cast<std::uint32_t>(w.compressed));
  AppendU32(h, static_cast<std::uint32_t>(w.size));
  AppendU16(h, static_cast<std::uint16_t>(s.name.size()));
  AppendU16(h, 0);
  h.insert(h.end(), s.name.begin(), s.name.end());
  out.Bytes(h);
}

}  // namespace

void WriteZip(const std::vector<ZipSource>& sources, platform::Stream& out) {
  Output o(out);
  std::vector<std::uint8_t> in(kChunk);
  std::vector<std::uint8_t> packed(kChunk / 4);
  std::vector<CentralEntry> central;
  const std::uint64_t base = o.Position();
  for (const ZipSource& s : sources) {
    if (s.name.size() > 0xFFFF)
      throw Exception("The path \"" + PathText(s.path) + "\" is too long.");
    const std::uint64_t offset = o.Position();
    LocalHeader(o, s, Written{});
    const std::uint64_t dataStart = o.Position();
    Written w = Deflate(s, o, in, packed);
    if (w.compressed >= w.size) {
      o.Seek(dataStart);
      Store(s, o, in, w);
      w.method = kStored;
      w.compressed = w.size;
      o.Truncate(dataStart + w.size);
    }
    if (w.size > kZipLimit || o.Position() - base > kZipLimit) {
      throw Exception("The files are too large for a ZIP archive (4 GB).");
    }
    const std::uint64_t end = o.Position();
    o.Seek(offset);
    LocalHeader(o, s, w);
    o.Seek(end);
    central.push_back({&s, w, offset - base});
  }
  const std::uint64_t directory = o.Position() - base;
  for (const CentralEntry& e : central) {
    const ZipSource& s = *e.source;
    std::vector<std::uint8_t> h;
    AppendU32(h, 0x02014B50);
    AppendU16(h, kVersionMadeBy);
    AppendU16(h, e.written.method == kDeflated ? 20 : 10);
    AppendU16(h, 0);
    AppendU16(h, e.written.method);
    AppendU16(h, s.time.time);
    AppendU16(h, s.time.date);
    AppendU32(h, e.written.crc);
    AppendU32(h, static_cast<std::uint32_t>(e.written.compressed));
    AppendU32(h, static_cast<std::uint32_t>(e.written.size));
    AppendU16(h, static_cast<std::uint16_t>(s.name.size()));
    AppendU16(h, 0);  // extra
    AppendU16(h, 0);  // comment
    AppendU16(h, 0);  // disk
    AppendU16(h, 0);  // internal attributes
    AppendU32(h, kAttrArchive | (s.readOnly ? kAttrReadOnly : 0));
    AppendU32(h, static_cast<std::uint32_t>(e.offset));
    h.insert(h.end(), s.name.begin(), s.name.end());
    o.Bytes(h);
  }
  const std::uint64_t directorySize = o.Position() - base - directory;
  if (directory + directorySize > kZipLimit) {
    throw Exception("The files are too large for a ZIP archive (4 GB).");
  }
  std::vector<std::uint8_t> end;
  AppendU32(end, 0x06054B50);
  AppendU16(end, 0);
  AppendU16(end, 0);
  AppendU16(end, static_cast<std::uint16_t>(central.size()));
  AppendU16(end, static_cast<std::uint16_t>(central.size()));
  AppendU32(end, static_cast<std::uint32_t>(directorySize));
  AppendU32(end, static_cast<std::uint32_t>(directory));
  AppendU16(end, 0);
  o.Bytes(end);
}

}  // namespace qm::qmpack
