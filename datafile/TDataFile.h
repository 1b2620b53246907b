#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Stream.h"

namespace qm::datafile {

constexpr std::int32_t kEntryMagic = 274;
constexpr int kNameSize = 36;
constexpr int kHeaderSize = 80;

struct TEntryHeader {
  std::int32_t magic = 0;
  std::array<std::uint8_t, kNameSize> section{};
  std::array<std::uint8_t, kNameSize> ident{};
  std::int32_t size = 0;
};

// The scrambled record container of Setup.000 and Uninstall.000.
class TDataFile {
 public:
  TDataFile(platform::FileSystem& files, const std::string& fileName);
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
  void WriteString(const std::string& section, const std::string& ident, const std::string& text);
  void DeleteEntry(const std::string& section, const std::string& ident);

  virtual void Encode(void* buffer, std::int32_t count);
  virtual void Decode(void* buffer, std::int32_t count);

  const std::string& FileName() const { return fileName_; }

 private:
  std::unique_ptr<platform::Stream> stream_;
  std::string fileName_;
  std::string key_;
};

}  // namespace qm::datafile
