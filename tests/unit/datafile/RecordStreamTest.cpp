#include "datafile/RecordStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "datafile/EntryHeader.h"
#include "tests/unit/datafile/ContainerBuilder.h"

namespace qm::testing {
namespace {

using datafile::RecordStream;
using datafile::TDataFile;
using namespace std::string_literals;

Bytes Pattern(std::size_t size, std::uint8_t seed = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

void Write(RecordStream& record, const Bytes& bytes) {
  ASSERT_EQ(record.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())),
            static_cast<std::int32_t>(bytes.size()));
}

// What a writer that cannot know the size ahead does (the ZIP writer): pieces in order, a seek
// back to finish a header, a cut, reading back, growing at the end. The file is then exactly
// what the format's own encoder makes of the same records.
TEST(RecordStream, PiecesSeeksAndCutsGiveTheEntryTheFormatDescribes) {
  platform::MemoryStream file(ContainerBuilder().Entry("Setup", "AppName", BytesOf("Q\0"s)).Get());
  Bytes expected = Pattern(3000);
  {
    TDataFile container(file, "Setup.000");
    RecordStream record(container, "Setup", "Application");
    for (std::size_t at = 0; at < 3000; at += 700) {
      Write(record,
            Bytes(expected.begin() + at, expected.begin() + std::min<std::size_t>(at + 700, 3000)));
    }
    const Bytes patch = Pattern(50, 99);
    record.SetPosition(100);
    Write(record, patch);
    std::copy(patch.begin(), patch.end(), expected.begin() + 100);
    record.SetSize(2500);
    expected.resize(2500);
    EXPECT_EQ(record.Seek(0, platform::SeekOrigin::End), 2500);
    Bytes back(60);
    record.SetPosition(90);
    ASSERT_EQ(record.Read(back.data(), 60), 60);
    EXPECT_EQ(back, Bytes(expected.begin() + 90, expected.begin() + 150));
    record.SetSize(2600);  // grows with zeros
    expected.resize(2600, 0);
    EXPECT_EQ(record.Finish(), 2600);
  }
  EXPECT_EQ(file.Bytes(), ContainerBuilder()
                              .Entry("Setup", "AppName", BytesOf("Q\0"s))
                              .Entry("Setup", "Application", expected)
                              .Get());
}

TEST(RecordStream, ReplacesTheRecordOfItsNameByANewLastOne) {
  platform::MemoryStream file(ContainerBuilder()
                                  .Entry("Setup", "Application", Pattern(500, 3))
                                  .Entry("Setup", "Version", BytesOf("1.0\0"s))
                                  .Get());
  {
    TDataFile container(file, "Setup.000");
    RecordStream record(container, "SETUP", "application");
    Write(record, Pattern(20, 8));
    record.Finish();
  }
  EXPECT_EQ(file.Bytes(), ContainerBuilder()
                              .Entry("Setup", "Version", BytesOf("1.0\0"s))
                              .Entry("SETUP", "application", Pattern(20, 8))
                              .Get());
}

TEST(RecordStream, ARecordLeftUnfinishedIsCutOffAgain) {
  const Bytes before = ContainerBuilder().Entry("Setup", "Version", BytesOf("1.0\0"s)).Get();
  platform::MemoryStream file(before);
  {
    TDataFile container(file, "Setup.000");
    RecordStream record(container, "Setup", "Application");
    Write(record, Pattern(5000));
  }
  EXPECT_EQ(file.Bytes(), before);
  TDataFile container(file, "Setup.000");
  EXPECT_EQ(container.Entries().size(), 1u);
}

TEST(RecordStream, ABadHeaderIsRefusedBeforeAnythingChanges) {
  const Bytes bad = ContainerBuilder()
                        .Entry("Setup", "Version", BytesOf("1.0\0"s))
                        .RawEntry(275, "Setup", "AppName", 2, BytesOf("Q\0"s))
                        .Get();
  platform::MemoryStream file(bad);
  TDataFile container(file, "Setup.000");
  EXPECT_THROW(RecordStream(container, "Setup", "Application"), EInvalidOperation);
  EXPECT_EQ(file.Bytes(), bad);
}

// A container whose first record fills it to just below 2 GiB, without 2 GiB of memory: the
// bytes of that record's payload read as zeros and are never written.
class NearlyFull : public platform::Stream {
 public:
  static constexpr std::int64_t kTailStart = datafile::kFileLimit - 1000;
  NearlyFull()
      : head_(ContainerBuilder()
                  .RawEntry(274, "Setup", "Big",
                            static_cast<std::int32_t>(kTailStart - datafile::kHeaderSize), {})
                  .Get()) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    auto* to = static_cast<std::uint8_t*>(buffer);
    const std::int64_t end = std::min<std::int64_t>(position_ + count, Size());
    const auto n = static_cast<std::int32_t>(std::max<std::int64_t>(end - position_, 0));
    for (std::int32_t i = 0; i < n; ++i) to[i] = At(position_ + i);
    position_ += n;
    return n;
  }
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    if (position_ < kTailStart) return 0;
    const auto at = static_cast<std::size_t>(position_ - kTailStart);
    if (tail_.size() < at + static_cast<std::size_t>(count)) tail_.resize(at + count);
    std::memcpy(tail_.data() + at, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
  }
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    const std::int64_t base = origin == platform::SeekOrigin::Begin ? 0
                              : origin == platform::SeekOrigin::End ? Size()
                                                                    : position_;
    position_ = base + offset;
    return position_;
  }
  void SetSize(std::int64_t size) override {
    tail_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size - kTailStart, 0)));
  }
  std::int64_t Size() const { return kTailStart + static_cast<std::int64_t>(tail_.size()); }

 private:
  std::uint8_t At(std::int64_t at) const {
    if (at < static_cast<std::int64_t>(head_.size())) return head_[static_cast<std::size_t>(at)];
    if (at < kTailStart) return 0;
    return tail_[static_cast<std::size_t>(at - kTailStart)];
  }
  Bytes head_;
  Bytes tail_;
  std::int64_t position_ = 0;
};

TEST(RecordStream, APayloadThatWouldReachTwoGibibytesIsRefusedNamingTheRecord) {
  NearlyFull file;
  TDataFile container(file, "Setup.000");
  RecordStream record(container, "Setup", "Application");
  // The header's 80 bytes and 919 more end one byte before the limit.
  Write(record, Bytes(919, 1));
  try {
    record.Write("x", 1);
    ADD_FAILURE() << "written";
  } catch (const EStreamError& error) {
    EXPECT_NE(std::string(error.what()).find("\"Application\""), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("2 GiB"), std::string::npos) << error.what();
  }
  EXPECT_EQ(record.Finish(), 919);
  EXPECT_EQ(file.Size(), datafile::kFileLimit - 1);
}

}  // namespace
}  // namespace qm::testing
