#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

#include "base/Exception.h"
#include "base/Stream.h"
#include "platform/sim/SimFileSystem.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/unit/qmpack/zip/ZipTestFiles.h"
#include "tests/unit/unzip/TestZip.h"
#include "tools/qmpack/zip/FolderScan.h"
#include "tools/qmpack/zip/ZipCheck.h"
#include "unzip/TUnZipper.h"
#include "zip/DeflateBlocks.h"
#include "zip/ZipDirectory.h"

namespace qm::qmpack {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using zip::kDeflateBlockSize;
using zip::WriteZip;
using zip::ZipOptions;
using zip::ZipProgress;
using zip::ZipSource;

constexpr std::int64_t kEpoch = 1709214331;  // 2024-02-29 13:45:31 UTC

// The fixed default time keeps the clock out of the bytes; std::nullopt takes the files' own times
// instead.
std::vector<std::uint8_t> Zip(const fs::path& folder, std::optional<std::int64_t> time = kEpoch) {
  platform::MemoryStream out;
  WriteZip(ScanFolder(folder, time), out);
  return out.Bytes();
}

// The number wraps at 97, so the text repeats after 97 lines, 1542 bytes, and deflate shrinks
// longer texts well.
std::string Text(std::size_t repeat) {
  std::string text;
  for (std::size_t i = 0; i < repeat; ++i) text += "line " + std::to_string(i % 97) + " of text\n";
  return text;
}

// Six files, one for each case the tests look at: random bytes that do not shrink, long text, an
// empty file, a UTF-8 name in a subfolder, and names whose case decides the order. Tests count
// these entries and name them, so a change here reaches them.
void MakeProduct(TempFolder& f) {
  f.Write("src/Quillmark.Exe", test::RandomBytes(70000, 1));
  f.Write("src/Read Me.txt", Text(2000));
  f.Write("src/Empty.txt", std::string());
  f.Write("src/docs/caf\xC3\xA9.txt", Text(10));
  f.Write("src/B.txt", "upper case sorts first");
  f.Write("src/a.txt", "x");
}

TEST(ZipWriter, PacksSortedEntriesThatUnzipAndBsdtarRead) {
  TempFolder f;
  MakeProduct(f);
  // An empty folder gets no entry: the listing below holds the six files and nothing else.
  fs::create_directories(f.Path() / "src/empty-folder");
  const fs::path zip = f.Path() / "App.zip";
  // The archive lies beside src, not in it, so a scan of src cannot pick it up.
  test::WriteAll(zip, Zip(f.Path() / "src"));

  std::string listing;
  ASSERT_EQ(test::Run("unzip -t " + test::Quoted(zip) + " 2>&1", &listing), 0) << listing;
  EXPECT_NE(listing.find("No errors detected"), std::string::npos) << listing;
  ASSERT_EQ(test::Run("bsdtar -tf " + test::Quoted(zip) + " 2>&1", &listing), 0) << listing;
  // The order is by byte value, not by alphabet: "B" (0x42) comes before "a" (0x61), and "R"
  // before "a" as well.
  EXPECT_EQ(
      listing,
      "B.txt\nEmpty.txt\nQuillmark.Exe\nRead Me.txt\na.txt\ndocs/caf\\351.txt\n");  // bsdtar shows
                                                                                    // the byte 0xE9
                                                                                    // as octal

  // Every file comes back byte for byte.
  for (const char* name : {"Quillmark.Exe", "Read Me.txt", "Empty.txt", "B.txt", "a.txt"}) {
    std::string content;
    ASSERT_EQ(test::Run("unzip -p " + test::Quoted(zip) + " " + test::Quoted(name), &content), 0);
    const auto expected = test::ReadAll(f.Path() / "src" / name);
    EXPECT_EQ(content, std::string(expected.begin(), expected.end())) << name;
  }
}

TEST(ZipWriter, StoresWhatDeflateCannotShrinkAndFixesTheRecordFields) {
  TempFolder f;
  MakeProduct(f);
  // Taking away the owner's write permission makes the file read-only, which must show as bit 0x01
  // on top of the archive bit 0x20, hence 0x21 below.
  fs::permissions(f.Path() / "src/B.txt", fs::perms::owner_write, fs::perm_options::remove);
  const std::vector<std::uint8_t> bytes = Zip(f.Path() / "src");
  const std::vector<ZipEntryInfo> entries = CheckZip(bytes);
  ASSERT_EQ(entries.size(), 6u);
  for (const ZipEntryInfo& e : entries) {
    SCOPED_TRACE(e.name);
    // 20 stands for version 2.0 with a high byte of 0, the DOS host, which is what makes readers
    // take the attributes as DOS ones.
    EXPECT_EQ(e.versionMadeBy, 20);
    EXPECT_EQ(e.externalAttributes, e.name == "B.txt" ? 0x21u : 0x20u);
    // Random bytes, nothing at all, one byte and a 22-byte phrase gain nothing from deflate, so
    // they are stored (method 0) and not deflated (method 8).
    const bool incompressible = e.name == "Quillmark.Exe" || e.name == "Empty.txt" ||
                                e.name == "a.txt" || e.name == "B.txt";
    EXPECT_EQ(e.method, incompressible ? 0 : 8);
    if (e.name == "Read Me.txt") {
      EXPECT_LT(e.compressedSize * 10, e.size);
    }
  }
  // The DOS time of the fixed epoch, in the first local header.
  EXPECT_EQ(bytes[10] | bytes[11] << 8, (13 << 11) | (45 << 5) | 15);
  // The year counts from 1980, so 2024 is 44. The time above has room for even seconds only: 31 is
  // kept as 31 / 2 = 15.
  EXPECT_EQ(bytes[12] | bytes[13] << 8, (44 << 9) | (2 << 5) | 29);
  // The name is stored in Windows-1252.
  const std::string text = "docs/caf\xE9.txt";
  // On disk the name has the two UTF-8 bytes C3 A9; finding the single byte E9 proves the
  // conversion.
  const std::vector<std::uint8_t> name(text.begin(), text.end());
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  EXPECT_NE(at, bytes.end());
}

TEST(ZipWriter, SameInputGivesTheSameBytes) {
  TempFolder f;
  MakeProduct(f);
  const std::vector<std::uint8_t> first = Zip(f.Path() / "src");
  // Another copy of the same files, written later in another order.
  f.Write("copy/a.txt", "x");
  // The files are made in nearly the reverse order under another folder name, so equal archives
  // mean that neither the order of creation nor the root folder reaches the bytes.
  f.Write("copy/B.txt", "upper case sorts first");
  f.Write("copy/docs/caf\xC3\xA9.txt", Text(10));
  f.Write("copy/Empty.txt", std::string());
  f.Write("copy/Read Me.txt", Text(2000));
  f.Write("copy/Quillmark.Exe", test::RandomBytes(70000, 1));
  EXPECT_EQ(Zip(f.Path() / "copy"), first);
  // Without the fixed time the files' own times count.
  fs::last_write_time(f.Path() / "copy/a.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(50000));
  // Moving one file's time back by 50000 hours, over five years, is enough to make the archives
  // differ, although all contents are still equal.
  EXPECT_NE(Zip(f.Path() / "copy", std::nullopt), Zip(f.Path() / "src", std::nullopt));
}

// A file packed on a machine two hours east of UTC shows, once the setup's extractor has put it
// on the user's disk, the time the vendor's clock showed: DOS times are wall times on both sides.
TEST(ZipWriter, AFilesTimeComesOutAsTheVendorsClockShowedIt) {
  TempFolder f;
  f.Write("src/ReadMe.txt", "read me");
  const auto moment = std::chrono::sys_seconds(std::chrono::seconds(1709214331));  // 13:45:31 UTC
  fs::last_write_time(f.Path() / "src/ReadMe.txt", std::chrono::file_clock::from_sys(moment));
  std::vector<std::uint8_t> zip;
  {
    // In a POSIX zone string the sign is turned round: "XYZ-2" is two hours ahead of UTC. Only the
    // packing runs while this object lives.
    const qm::test::ScopedTimeZone zone("XYZ-2");
    zip = Zip(f.Path() / "src", std::nullopt);
  }
  platform::sim::SimFileSystem machine;
  machine.SeedFile("C:\\Temp\\App.Zip", zip);
  ASSERT_TRUE(machine.CreateDirectories("C:\\Quillmark"));
  unzip::TUnZipper unzipper(machine);
  unzipper.SetFileName("C:\\Temp\\App.Zip");
  unzipper.SetBaseDirectory("C:\\Quillmark");
  unzipper.ExtractFiles("*.*");
  const auto found = machine.FindFirst("C:\\Quillmark\\ReadMe.txt");
  ASSERT_TRUE(found.has_value());
  // 13:45:31 UTC is 15:45:31 on the vendor's clock, and the two-second steps of DOS time bring it
  // down to 15:45:30.
  EXPECT_EQ(found->modified, (platform::LocalTime{2024, 2, 29, 15, 45, 30}));
}

TEST(ZipWriter, PacksALargeFileInSeveralChunks) {
  TempFolder f;
  std::vector<std::uint8_t> big = test::RandomBytes(3 << 20, 7);
  // The middle one of three megabytes becomes a run of one letter, so the file as a whole shrinks
  // and is deflated, though its first and last thirds are random.
  std::fill(big.begin() + (1 << 20), big.begin() + (2 << 20), 'A');
  f.Write("src/big.bin", big);
  // The five extra bytes leave a short tail after the even megabytes. Nothing here shrinks, so
  // this entry must end up stored.
  f.Write("src/random.bin", test::RandomBytes((2 << 20) + 5, 8));
  const fs::path zip = f.Path() / "big.zip";
  test::WriteAll(zip, Zip(f.Path() / "src"));
  std::string out;
  ASSERT_EQ(test::Run("unzip -t " + test::Quoted(zip) + " 2>&1", &out), 0) << out;
  const std::vector<ZipEntryInfo> entries = CheckZip(test::ReadAll(zip));
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_EQ(entries[1].method, 0);
  EXPECT_EQ(entries[1].size, (2u << 20) + 5);
}

std::vector<std::uint8_t> ZipWith(const std::vector<ZipSource>& sources, unsigned workers,
                                  std::vector<ZipProgress>* progress = nullptr) {
  platform::MemoryStream out;
  ZipOptions options;
  options.workers = workers;
  // The vector has no lock, so this relies on progress calls that do not overlap. The captured
  // pointer outlives them if they all come before WriteZip returns.
  if (progress) options.progress = [&](const ZipProgress& p) { progress->push_back(p); };
  WriteZip(sources, out, options);
  return out.Bytes();
}

// Files of every size around the block the workers deflate, and one that deflate cannot shrink.
void MakeBlockSizes(TempFolder& f) {
  constexpr std::size_t kBlock = kDeflateBlockSize;
  const std::string text = Text(60000);  // about 900 KB that deflate shrinks
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17}) {
    // substr gives less than asked when the text is too short, so the text must stay longer than
    // the largest size, or a file would no longer match the size in its name.
    f.Write("src/text" + std::to_string(size) + ".txt", text.substr(0, size));
  }
  f.Write("src/random.bin", test::RandomBytes(2 * kDeflateBlockSize + 100, 4));
  // Repeats farther apart than a block, so a block that lost its dictionary would show.
  std::string repeats;
  // Copies lie 20000 bytes apart, within the 32768 bytes deflate can look back, so each copy after
  // the first can be written as references to the one before.
  const auto noise = test::RandomBytes(20000, 9);
  for (int i = 0; i < 40; ++i) repeats.append(noise.begin(), noise.end());
  f.Write("src/repeats.bin", repeats);
}

// Workers deflate the blocks of a file in any order; the archive is the one a single worker
// writes, byte for byte, and unzips to the files whatever their sizes.
TEST(ZipWriter, AnyNumberOfWorkersWritesTheSameArchiveThatUnzipReads) {
  TempFolder f;
  MakeBlockSizes(f);
  // One scan serves all runs, so the number of workers is the only thing that differs between
  // them.
  const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  const std::vector<std::uint8_t> one = ZipWith(sources, 1);
  // The folder holds eight files, so 16 workers are more than there are files.
  for (const unsigned workers : {2u, 3u, 8u, 16u}) {
    EXPECT_TRUE(ZipWith(sources, workers) == one) << workers << " workers";
  }
  const fs::path zip = f.Path() / "blocks.zip";
  test::WriteAll(zip, one);
  std::string out;
  ASSERT_EQ(test::Run("unzip -t " + test::Quoted(zip) + " 2>&1", &out), 0) << out;
  for (const ZipSource& s : sources) {
    std::string content;
    ASSERT_EQ(test::Run("unzip -p " + test::Quoted(zip) + " " + test::Quoted(s.name), &content), 0);
    const auto expected = test::ReadAll(s.path);
    // EXPECT_TRUE on the comparison keeps a failure to the file's name instead of printing the
    // whole contents.
    EXPECT_TRUE(content == std::string(expected.begin(), expected.end())) << s.name;
  }
  const std::vector<ZipEntryInfo> entries = CheckZip(one);
  for (const ZipEntryInfo& e : entries) {
    SCOPED_TRACE(e.name);
    if (e.name == "random.bin") {
      EXPECT_EQ(e.method, 0);
    }
    // The dictionary carries over: 40 copies of 20 000 random bytes cost little more than one.
    if (e.name == "repeats.bin") {
      // The bound is 45000 bytes for a file of 800000.
      EXPECT_LT(e.compressedSize, 2 * 20000 + 5000);
    }
  }
}

TEST(ZipWriter, ReportsProgressUpToEveryFileAndByte) {
  TempFolder f;
  MakeBlockSizes(f);
  const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  std::uint64_t total = 0;
  for (const ZipSource& s : sources) total += fs::file_size(s.path);
  std::vector<ZipProgress> progress;
  ZipWith(sources, 4, &progress);
  ASSERT_FALSE(progress.empty());
  // The last report must be the complete one, with the empty file counted among the entries.
  EXPECT_EQ(progress.back().entriesDone, sources.size());
  EXPECT_EQ(progress.back().bytesDone, total);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].entriesDone, progress[i - 1].entriesDone);
    // Each report must bring something new. When an empty file ends, the bytes stay and an entry
    // is added: 900 + 1 > 900 passes, while the same report sent twice gives 900 + 0 > 900 and
    // fails.
    EXPECT_GT(progress[i].bytesDone + (progress[i].entriesDone - progress[i - 1].entriesDone),
              progress[i - 1].bytesDone);
  }
}

// A file that is gone by the time it is read fails the archive with its name, also while other
// workers hold blocks of the files around it.
TEST(ZipWriter, AFileThatCannotBeReadFailsTheArchiveWhateverTheWorkers) {
  for (const unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    TempFolder f;
    MakeBlockSizes(f);
    const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
    const std::string gone = "text" + std::to_string(kDeflateBlockSize) + ".txt";
    // The file goes after the scan, so the list still names it and the writer is the one to find
    // it missing.
    fs::remove(f.Path() / "src" / gone);
    try {
      ZipWith(sources, workers);
      ADD_FAILURE() << "written";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(gone), std::string::npos) << error.what();
    }
  }
}

// Bytes at hand, larger than a block, after the files: one deflate stream of them, the bytes a
// package has always had for its uninstaller, and the same whatever the workers.
TEST(ZipWriter, BytesAtHandGoAfterTheFilesAsOneDeflateStream) {
  TempFolder f;
  MakeBlockSizes(f);
  std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  const std::string text = Text(40000);
  const std::vector<std::uint8_t> program(text.begin(), text.end());
  ASSERT_GT(program.size(), 3 * kDeflateBlockSize);
  const std::vector<std::uint8_t> noise = test::RandomBytes(5000, 3);
  for (const auto& [name, bytes] : {std::pair{"Uninstall.Exe", &program}, {"noise.bin", &noise}}) {
    ZipSource& source = sources.emplace_back();
    source.name = name;
    source.bytes = bytes;
    source.time = zip::ToDosTime(kEpoch);
  }
  const std::vector<std::uint8_t> one = ZipWith(sources, 1);
  EXPECT_TRUE(ZipWith(sources, 8) == one);
  const std::vector<ZipEntryInfo> entries = CheckZip(one);
  ASSERT_EQ(entries.size(), sources.size());
  const ZipEntryInfo& uninstaller = entries[entries.size() - 2];
  EXPECT_EQ(uninstaller.name, "Uninstall.Exe");
  EXPECT_EQ(uninstaller.method, 8);
  EXPECT_EQ(uninstaller.size, program.size());
  EXPECT_EQ(uninstaller.externalAttributes, 0x20u);
  // Raw deflate at the writer's level in one call, as qmpack once added its uninstaller.
  const std::vector<std::uint8_t> packed = unzip::test::Deflate(program);
  EXPECT_NE(std::search(one.begin(), one.end(), packed.begin(), packed.end()), one.end());
  EXPECT_EQ(entries.back().method, 0) << "what deflate cannot shrink is stored";
  EXPECT_EQ(entries.back().size, noise.size());
}

// The archive starts where the stream stands, as when it is written into a part of a larger
// file: the bytes before stay, and every offset counts from the archive's start.
TEST(ZipWriter, WritesTheArchiveFromWhereTheStreamStands) {
  TempFolder f;
  MakeBlockSizes(f);
  const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  const std::vector<std::uint8_t> alone = ZipWith(sources, 4);
  const std::string before = "bytes of the file before the archive";
  platform::MemoryStream out;
  platform::WriteBuffer(out, before.data(), static_cast<std::int32_t>(before.size()));
  ZipOptions options;
  options.workers = 4;
  WriteZip(sources, out, options);
  const std::vector<std::uint8_t>& bytes = out.Bytes();
  ASSERT_EQ(bytes.size(), before.size() + alone.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + before.size()), before);
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), bytes.begin() + before.size()));
}

// An end record counts at most 65535 entries: one more is refused, not written as a count that
// has wrapped around.
TEST(ZipWriter, RefusesMoreEntriesThanTheEndRecordCounts) {
  const std::vector<std::uint8_t> empty;
  std::vector<ZipSource> sources(65536);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    sources[i].name = std::to_string(i);
    sources[i].bytes = &empty;
  }
  try {
    ZipWith(sources, 1);
    ADD_FAILURE() << "written";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "The files are too many for a ZIP archive (65535).");
  }
  sources.pop_back();
  const std::vector<std::uint8_t> full = ZipWith(sources, 1);
  zip::ArchiveReader archive(full);
  EXPECT_EQ(zip::ReadZipDirectory(archive, "the archive").entries.size(), 65535u);
}

// Prose-like text: words drawn from a small vocabulary.
std::string Words(std::size_t count) {
  std::mt19937 random(11);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    for (std::size_t n = 2 + random() % 8; n > 0; --n) word += "etaoinshrdlucmfw"[random() % 16];
    vocabulary.push_back(word);
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += vocabulary[random() % vocabulary.size()] + " ";
  return text;
}

// Every level writes an archive Info-ZIP takes back whole, the same bytes for any number of
// deflaters; 6 is the default's bytes, and text packs smaller at 6 than at 1.
TEST(ZipWriter, EveryLevelWritesAnArchiveOfTheFilesAndLevelsTradeSizeForTime) {
  TempFolder f;
  MakeBlockSizes(f);
  f.Write("src/words.txt", Words(100000));
  const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  const fs::path zip = f.Path() / "level.zip";
  std::vector<std::size_t> sizes;
  for (int level = zip::kMinDeflateLevel; level <= zip::kMaxDeflateLevel; ++level) {
    SCOPED_TRACE(level);
    ZipOptions options;
    options.level = level;
    platform::MemoryStream one;
    WriteZip(sources, one, options);
    options.workers = 3;
    platform::MemoryStream three;
    WriteZip(sources, three, options);
    EXPECT_TRUE(one.Bytes() == three.Bytes());
    test::WriteAll(zip, one.Bytes());
    std::string out;
    EXPECT_EQ(test::Run("unzip -t " + test::Quoted(zip) + " 2>&1", &out), 0) << out;
    std::uint64_t text = 0;
    for (const ZipEntryInfo& e : CheckZip(one.Bytes())) {
      if (e.name == "words.txt") text = e.compressedSize;
    }
    sizes.push_back(text);
    if (level == zip::kDefaultDeflateLevel) {
      EXPECT_TRUE(one.Bytes() == ZipWith(sources, 1));
    }
  }
  EXPECT_GT(sizes.front(), sizes[zip::kDefaultDeflateLevel - 1]) << ::testing::PrintToString(sizes);
  // From 1 to 9 never larger.
  EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << ::testing::PrintToString(sizes);
  EXPECT_THROW(zip::BlockDeflater(0), Exception);
  EXPECT_THROW(zip::BlockDeflater(10), Exception);
}

// Sources handed over one at a time, as a folder is still being walked.
class CountedSources : public zip::ZipSources {
 public:
  CountedSources(const std::vector<ZipSource>& sources, const ZipProgress& progress)
      : sources_(sources), progress_(progress) {}
  std::optional<ZipSource> Next() override {
    if (next_ == sources_.size()) return std::nullopt;
    writtenWhenAsked.push_back(progress_.entriesDone);
    return sources_[next_++];
  }
  std::vector<std::size_t> writtenWhenAsked;  // entries written when each source was asked for

 private:
  const std::vector<ZipSource>& sources_;
  const ZipProgress& progress_;
  std::size_t next_ = 0;
};

// The writer asks for each source only when its turn nears: the first files are written while
// the last are still to be found, and the archive is the one the whole list gives.
TEST(ZipWriter, TakesEachSourceAsItsTurnComes) {
  TempFolder f;
  for (int i = 0; i < 200; ++i) f.Write("src/f" + std::to_string(1000 + i) + ".txt", Text(50));
  const std::vector<ZipSource> sources = ScanFolder(f.Path() / "src", kEpoch);
  for (const unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    ZipProgress progress;
    CountedSources counted(sources, progress);
    ZipOptions options;
    options.workers = workers;
    options.progress = [&](const ZipProgress& p) { progress = p; };
    platform::MemoryStream out;
    WriteZip(counted, out, options);
    EXPECT_TRUE(out.Bytes() == ZipWith(sources, workers));
    ASSERT_EQ(counted.writtenWhenAsked.size(), sources.size());
    EXPECT_EQ(counted.writtenWhenAsked.front(), 0u);
    // No further ahead than the blocks in flight: 1 for one deflater, 4 x 4 + 4 for four.
    EXPECT_GE(counted.writtenWhenAsked.back() + (workers == 1 ? 1 : 20), sources.size() - 1);
  }
}

// Sources with bytes at hand given as Last are deflated from the start but written after the
// others: the archive is the one with them at the end of the list.
class WithLast : public zip::ZipSourceList {
 public:
  WithLast(const std::vector<ZipSource>& files, std::vector<ZipSource> last)
      : ZipSourceList(files), last_(std::move(last)) {}
  std::vector<ZipSource> Last() override { return last_; }

 private:
  std::vector<ZipSource> last_;
};

TEST(ZipWriter, SourcesGivenLastAreWrittenLastWhateverTheWorkers) {
  TempFolder f;
  MakeBlockSizes(f);
  const std::vector<ZipSource> files = ScanFolder(f.Path() / "src", kEpoch);
  const std::string text = Text(40000);
  const std::vector<std::uint8_t> program(text.begin(), text.end());
  std::vector<ZipSource> last(2);
  last[0].name = "Uninstall.Exe";
  last[0].bytes = &program;
  last[1].name = "z.txt";
  last[1].bytes = &program;
  std::vector<ZipSource> all = files;
  all.insert(all.end(), last.begin(), last.end());
  const std::vector<std::uint8_t> expected = ZipWith(all, 1);
  for (const unsigned workers : {1u, 2u, 8u}) {
    SCOPED_TRACE(workers);
    WithLast sources(files, last);
    ZipOptions options;
    options.workers = workers;
    platform::MemoryStream out;
    WriteZip(sources, out, options);
    EXPECT_TRUE(out.Bytes() == expected);
  }
}

TEST(FolderScan, RefusesNamesAndPlacesTheSetupCannotUse) {
  struct Case {
    std::vector<std::string> files;
    const char* message;
  } cases[] = {
      {{"a/Same.txt", "b/same.TXT"}, "would both be installed as"},
      {{"x/\xC3\xA9t\xC3\xA9.txt", "y/\xC3\x89T\xC3\x89.TXT"}, "would both be installed as"},
      {{"\xE6\x97\xA5.txt"}, "Windows-1252"},
      {{"x.exe."}, "dot or a space"},
      {{"sub/con.txt"}, "reserved device"},
      {{"COM0.txt"}, "reserved device"},
      {{"bin/CONIN$"}, "reserved device"},
      {{"LPT\xC2\xB9.log"}, "reserved device"},
      {{"a:b"}, "character :"},
      {{"back\\slash"}, "character \\"},
      {{"Uninstall.000"}, "itself"},
      {{"docs/License.rtf"}, "itself"},
      {{"cache/~qm3.tmp"}, "temporary files"},
      {{"tab\there"}, "control"},
  };
  for (const Case& c : cases) {
    TempFolder f;
    for (const std::string& name : c.files) f.Write("src/" + name, "x");
    try {
      ScanFolder(f.Path() / "src", kEpoch);
      ADD_FAILURE() << c.files[0] << " accepted";
    } catch (const Exception& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      EXPECT_NE(message.find(c.files.back().substr(0, 2)), std::string::npos) << message;
    }
  }
}

// The names are listed first; each file is looked at as it is handed to the archive, so one that
// is gone by then fails with its name.
TEST(FolderScan, ListsNamesFirstAndLooksAtEachFileAsItIsHandedOut) {
  TempFolder f;
  MakeProduct(f);
  const FolderScan scan(f.Path() / "src", kEpoch);
  ASSERT_EQ(scan.Files().size(), 6u);
  EXPECT_EQ(scan.Files().front().name, "B.txt");
  EXPECT_EQ(scan.Files().back().name, "docs/caf\xE9.txt");
  fs::permissions(f.Path() / "src/B.txt", fs::perms::owner_write, fs::perm_options::remove);
  FolderSources files(scan);
  const std::optional<ZipSource> first = files.Next();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->readOnly);
  EXPECT_EQ(first->size, 22u);
  EXPECT_EQ(files.Sizes(), std::vector<std::uint64_t>{22});
  fs::remove(f.Path() / "src/Empty.txt");
  try {
    files.Next();
    ADD_FAILURE() << "a missing file handed out";
  } catch (const Exception& error) {
    EXPECT_NE(std::string(error.what()).find("Empty.txt"), std::string::npos) << error.what();
  }
}

TEST(FolderScan, RefusesLinksToFoldersAndAMissingFolder) {
  TempFolder f;
  f.Write("src/a.txt", "x");
  fs::create_directories(f.Path() / "elsewhere");
  // The link leads to a folder that exists, so the refusal is for the link itself and not for a
  // dangling target.
  fs::create_directory_symlink(f.Path() / "elsewhere", f.Path() / "src/link");
  EXPECT_THROW(ScanFolder(f.Path() / "src", kEpoch), Exception);
  EXPECT_THROW(ScanFolder(f.Path() / "missing", kEpoch), Exception);
}

}  // namespace
}  // namespace qm::qmpack
