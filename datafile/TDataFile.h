#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "platform/FileSystem.h"

namespace qm::datafile {

// The Ident that matches any entry of its section.
inline constexpr char kWildcardIdent[] = "$test";

constexpr std::int32_t kEntryMagic = 274;
constexpr int kNameSize = 36;
constexpr int kHeaderSize = 80;

struct TEntryHeader {
  std::int32_t magic = 0;
  std::array<std::uint8_t, kNameSize> section{};
  std::array<std::uint8_t, kNameSize> ident{};
  std::int32_t size = 0;
};

// One entry as a listing shows it: where its header starts, its names and its payload size.
struct EntryInfo {
  std::int64_t offset = 0;
  std::string section;
  std::string ident;
  std::int32_t size = 0;
};

// The scrambled record container of Setup.000 and Uninstall.000.
class TDataFile {
 public:
  TDataFile(platform::FileSystem& files, const std::string& fileName);
  // Over a stream that the caller keeps open for the container's life (a package put together in
  // memory); fileName names it in messages.
  TDataFile(platform::Stream& stream, const std::string& fileName);
  virtual ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  bool FindEntry(const std::string& section, const std::string& ident, TEntryHeader& header);
  // The bytes read into buffer, -1 when nothing matches; raises when capacity is too small.
  std::int32_t ReadData(const std::string& section, const std::string& ident, void* buffer,
                        std::int32_t capacity);
  std::int32_t ReadStream(const std::string& section, const std::string& ident,
                          platform::Stream& stream);
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultText);
  std::int32_t WriteData(const std::string& section, const std::string& ident, const void* buffer,
                         std::int32_t count);
  std::int32_t WriteStream(const std::string& section, const std::string& ident,
                           platform::Stream& stream);
  // Raises "Stream write error" when the record could not be written whole; the container is
  // then as before the write, less the entry it replaced.
  void WriteString(const std::string& section, const std::string& ident, const std::string& text);
  void DeleteEntry(const std::string& section, const std::string& ident);

  // Every entry in file order, checked as a search checks them.
  std::vector<EntryInfo> Entries();
  // Appends the decoded payload at the stream's position, in chunks, without emptying or
  // rewinding it (a sink such as standard output need not seek); -1 when nothing matches.
  std::int32_t CopyPayload(const std::string& section, const std::string& ident,
                           platform::Stream& target);

  virtual void Encode(void* buffer, std::int32_t count);
  virtual void Decode(void* buffer, std::int32_t count);

  const std::string& FileName() const { return fileName_; }

 private:
  friend class RecordStream;

  bool ReadNextHeader(TEntryHeader& header, std::int64_t fileSize);
  std::int64_t EndOfEntries();
  void CopyFoundPayload(const TEntryHeader& header, platform::Stream& target);
  template <typename Source>
  std::int32_t AppendEntry(const std::string& section, const std::string& ident, std::int32_t count,
                           Source&& source);

  std::unique_ptr<platform::Stream> ownStream_;  // the file this container opened, if it did
  platform::Stream* stream_ = nullptr;
  std::string fileName_;
  std::string key_;
};

}  // namespace qm::datafile
