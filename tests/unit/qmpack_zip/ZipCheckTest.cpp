/*
 * Tests CheckZip, which reads an archive's directory and throws an Exception for one it refuses.
 * SmallZip builds a good archive of two entries; the tests then damage a copy, finding records by
 * signature with Find and overwriting fields with Put16 and Put32. The message is checked as well
 * as the refusal, so a case passes only if the expected check caught it. The patched offsets rely
 * on SmallZip's layout, with the first local header at 0 and names of five characters.
 */
#include "tools/qmpack/zip/ZipCheck.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "tests/unit/qmpack_zip/ZipTestFiles.h"
#include "tools/qmpack/zip/ZipWriter.h"

namespace qm::qmpack {
namespace {

using test::TempFolder;

// Two entries: "a.txt" (deflated, local header at 0) and "b.bin" (stored).
std::vector<std::uint8_t> SmallZip() {
  TempFolder f;
  std::string text;
  // 13 characters 200 times make the 2600 bytes that the directory test expects.
  for (int i = 0; i < 200; ++i) text += "compressible ";
  f.Write("src/a.txt", text);
  f.Write("src/b.bin", test::RandomBytes(64, 3));
  platform::MemoryStream out;
  // A fixed time, 1980-01-01, keeps the archive the same on each call.
  WriteZip(ScanFolder(f.Path() / "src", 315532800), out);
  return out.Bytes();
}

// Gives the offset of match number nth, counted from 0, in little-endian order. The count goes
// down only on a match, because && skips the right side otherwise: with nth = 1 the first match
// lowers it to 0 and the second is returned. The cast keeps the top byte from being shifted into
// the sign bit of an int.
std::size_t Find(const std::vector<std::uint8_t>& b, std::uint32_t signature, int nth = 0) {
  for (std::size_t at = 0; at + 4 <= b.size(); ++at) {
    if ((b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24) ==
            signature &&
        nth-- == 0) {
      return at;
    }
  }
  throw std::runtime_error("signature not found");
}

// Low byte first, as zip stores numbers: 0x1234 becomes 34 12. at() throws if a wrong offset
// points past the end.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

TEST(ZipCheck, ReadsTheDirectoryOfAGoodArchive) {
  const std::vector<ZipEntryInfo> entries = CheckZip(SmallZip());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_EQ(entries[0].size, 2600u);
  EXPECT_EQ(entries[1].name, "b.bin");
  EXPECT_EQ(entries[1].method, 0);
  // The smallest archive is an end record alone, 22 bytes with all counts zero; it is accepted and
  // has no entries.
  EXPECT_TRUE(CheckZip(std::vector<std::uint8_t>{0x50, 0x4B, 5, 6, 0, 0, 0, 0, 0, 0, 0,
                                                 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0})
                  .empty());
}

TEST(ZipCheck, AcceptsAnArchiveThatInfoZipWrote) {
  TempFolder f;
  f.Write("src/x.txt", "hello hello hello hello");
  f.Write("src/sub/y.txt", "y");
  std::string out;
  // The archive goes to the folder above, so zip does not meet its own output while it walks src.
  ASSERT_EQ(
      test::Run("cd " + test::Quoted(f.Path() / "src") + " && zip -q -r ../z.zip . 2>&1", &out), 0)
      << out;
  const std::vector<ZipEntryInfo> entries = CheckZip(test::ReadAll(f.Path() / "z.zip"));
  EXPECT_EQ(entries.size(), 3u);  // the folder entry too
}

// apply is a plain function pointer, so the lambdas in the table cannot capture anything and work
// on the bytes they are given.
struct Damage {
  const char* what;
  void (*apply)(std::vector<std::uint8_t>& b);
  const char* message;
};

const Damage kDamages[] = {
    {"no end record", [](auto& b) { b[Find(b, 0x06054B50)] = 'X'; }, "no end"},
    {"comment past the end", [](auto& b) { Put16(b, Find(b, 0x06054B50) + 20, 5); }, "no end"},
    {"second disk", [](auto& b) { Put16(b, Find(b, 0x06054B50) + 4, 1); }, "disks"},
    {"counts disagree", [](auto& b) { Put16(b, Find(b, 0x06054B50) + 8, 1); }, "counts"},
    {"directory past the end", [](auto& b) { Put32(b, Find(b, 0x06054B50) + 16, 0x7FFFFFF0); },
     "outside the file"},
    {"directory offset wraps", [](auto& b) { Put32(b, Find(b, 0x06054B50) + 12, 0xFFFFFF00); },
     "outside the file"},
    {"too many entries",
     [](auto& b) {
       // Both counts are raised together, as unequal ones would be refused for disagreeing; the
       // third entry then runs out of directory.
       Put16(b, Find(b, 0x06054B50) + 8, 3);
       Put16(b, Find(b, 0x06054B50) + 10, 3);
     },
     "cut short"},
    {"zip64 marker", [](auto& b) { Put32(b, Find(b, 0x06054B50) + 16, 0xFFFFFFFF); }, "ZIP64"},
    {"bad central signature", [](auto& b) { b[Find(b, 0x02014B50) + 1] = 0; }, "signature"},
    {"encrypted", [](auto& b) { Put16(b, Find(b, 0x02014B50) + 8, 1); }, "encrypted"},
    {"unknown method", [](auto& b) { Put16(b, Find(b, 0x02014B50) + 10, 99); }, "method"},
    {"stored sizes differ", [](auto& b) { Put32(b, Find(b, 0x02014B50, 1) + 20, 10); },
     "two sizes"},
    {"ratio past deflate", [](auto& b) { Put32(b, Find(b, 0x02014B50) + 24, 0x7FFFFFFF); },
     "deflate"},
    {"declared 4 GB entry", [](auto& b) { Put32(b, Find(b, 0x02014B50) + 20, 0xF0000000); },
     "outside the file"},
    {"local header past the directory",
     [](auto& b) { Put32(b, Find(b, 0x02014B50) + 42, Find(b, 0x02014B50)); }, "local header"},
    {"local header offset huge", [](auto& b) { Put32(b, Find(b, 0x02014B50) + 42, 0x7FFFFFFF); },
     "local header"},
    {"bad local signature", [](auto& b) { b[2] = 9; }, "bad local header"},
    {"local name differs", [](auto& b) { b[30] = 'z'; }, "another name"},
    {"overlapping entries",
     [](auto& b) {
       Put32(b, Find(b, 0x02014B50, 1) + 42, 0);
       // make the second central entry look like the first one's local header
       const std::size_t c1 = Find(b, 0x02014B50), c2 = Find(b, 0x02014B50, 1);
       // Bytes 10 to 27 hold the method, time, date, checksum and both sizes.
       for (int i = 10; i < 28; ++i) b[c2 + i] = b[c1 + i];
       b[c2 + 46] = 'a';
     },
     "another name"},
    {"bad entry name",
     [](auto& b) {
       b[30] = '.';
       b[Find(b, 0x02014B50) + 46] = '.';
       b[31] = '.';
       b[Find(b, 0x02014B50) + 47] = '/';
       b[32] = '/';
     },
     "another name"},
    {"folder with data",
     [](auto& b) {
       // A name that ends in a slash means a folder. "a.txt" becomes "a.tx/" in the central entry
       // and at 30 + 4 in the local header, while its data stays.
       const std::size_t c = Find(b, 0x02014B50);
       b[c + 46 + 4] = '/';
       b[34] = '/';
     },
     "folder with data"},
};

TEST(ZipCheck, RefusesDamagedArchivesNamingTheFault) {
  const std::vector<std::uint8_t> good = SmallZip();
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    // Each case starts from a fresh copy, so damages do not add up.
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    try {
      CheckZip(bytes);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << e.what();
    }
  }
}

TEST(ZipCheck, RefusesNamesTheSetupCannotInstall) {
  // The names need exactly five characters, since they overwrite "a.txt" without touching the
  // stored length. "B.BIN" clashes with the second entry, b.bin, because case does not count.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"../xx", "\"..\""},
               {"..\\xx", "\"..\""},
               {"C:x.t", "character :"},
               {"nul.t", "reserved"},
               {"B.BIN", "installed as one file"}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = SmallZip();
    const std::size_t central = Find(bytes, 0x02014B50);
    // Both copies of the first name (5 characters, like "a.txt"), so only the name is at fault.
    for (int i = 0; i < 5; ++i) bytes[30 + i] = bytes[central + 46 + i] = c.name[i];
    try {
      CheckZip(bytes);
      ADD_FAILURE() << c.name << " accepted";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ZipCheck, EveryCutOfTheArchiveIsRefused) {
  const std::vector<std::uint8_t> good = SmallZip();
  // Stops one byte short of the whole archive, so the last cut loses just the final byte of the
  // end record.
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_THROW(CheckZip(std::vector<std::uint8_t>(good.begin(), good.begin() + size)), Exception)
        << size;
  }
}

}  // namespace
}  // namespace qm::qmpack
