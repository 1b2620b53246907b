#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "datafile/TDataFile.h"

namespace qm::datafile {

// A record written as a stream, for a payload whose size is known only once it is all written
// (an archive zipped straight into the package): the constructor replaces the record of that name
// by a new last one whose header says no size yet, the payload goes after it, scrambled on the
// way, and Finish writes the size into the header. Positions are the payload's own; the stream
// may seek, read back and cut within what it holds, and grows only at its end. Until Finish the
// container must not be used otherwise; a record left unfinished is cut off again, so the
// container then lacks it. A payload that would take the file to 2 GiB raises, naming the record.
class RecordStream : public platform::Stream {
 public:
  RecordStream(TDataFile& container, const std::string& section, const std::string& ident);
  ~RecordStream() override;
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
  void SetSize(std::int64_t size) override;

  // Writes the payload's size into the header: the record is whole. Returns the size.
  std::int32_t Finish();

 private:
  void CheckRoom(std::int64_t end) const;

  TDataFile& container_;
  platform::Stream& file_;
  std::string ident_;
  TEntryHeader header_;
  std::int64_t entryStart_ = 0;
  std::int64_t size_ = 0;      // of the payload
  std::int64_t position_ = 0;  // in the payload
  bool finished_ = false;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace qm::datafile
