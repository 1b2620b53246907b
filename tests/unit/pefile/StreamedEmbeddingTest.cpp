// The package embedded and found again without holding it: the program written in pieces with the
// package copied in from a stream, and the package's place read from the file's head and tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/Exception.h"
#include "base/Stream.h"
#include "pefile/PackageEmbedder.h"
#include "pefile/PeChecksum.h"
#include "pefile/ResourceRewriter.h"
#include "pefile/ResourceTable.h"
#include "tests/support/TestPeBuilder.h"

namespace qm::pefile {
namespace {

using test::TestResource;

const VersionTexts kTexts{"Velko Quillmark", "Velko Quillmark Setup", "1.2",
                          "Velko Solutions Ltd."};

std::vector<std::uint8_t> Package(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(static_cast<std::uint32_t>(size));
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// The program as the streamed embedding writes it: front, the package from a stream, back.
std::vector<std::uint8_t> Streamed(const PeImage& stub, const std::vector<std::uint8_t>& package) {
  const RewrittenImage image =
      LayOutPackageProgram(stub, static_cast<std::uint32_t>(package.size()), kTexts);
  platform::MemoryStream data(package);
  platform::MemoryStream out;
  WriteRewrittenImage(image, data, out);
  EXPECT_EQ(out.Bytes().size(), image.Size());
  return out.Bytes();
}

struct Stub {
  const char* what;
  std::vector<TestResource> resources;
  bool withReloc;
};

// Stubs whose package lands among other data: in two languages (one buffer), after the
// icons and before the version and manifest, none at all (added), with and without relocations.
const Stub kStubs[] = {
    {"a package in two languages among other resources",
     {{kRtIcon, {}, 1, {}, 1033, std::vector<std::uint8_t>(700, 0x11)},
      {kRtManifest, {}, 1, {}, 1033, {'<', '/', '>'}},
      {kRtRcData, {}, 0, u"SETRES", 0, {0xDE, 0xAD}},
      {kRtRcData, {}, 0, u"SETRES", 1031, {0xBE, 0xEF}},
      {kRtVersion, {}, 1, {}, 1033, {0, 0, 0, 0}},
      {0, u"AVI", 0, u"PROGRESS", 1033, std::vector<std::uint8_t>(3000, 0x22)}},
     true},
    {"no package yet, no relocations", {{kRtIcon, {}, 1, {}, 1033, {1, 2, 3}}}, false},
    {"the package the last data", {{kRtRcData, {}, 0, u"SETRES", 1033, {9}}}, true},
};

// Odd sizes carry a half word from one piece of the checksum into the next; a package of a few
// megabytes is copied in several pieces.
TEST(StreamedEmbedding, WritesTheSameBytesAsTheEmbeddingInMemory) {
  for (const Stub& s : kStubs) {
    SCOPED_TRACE(s.what);
    const PeImage stub(test::BuildProgramWithResources(s.resources, s.withReloc));
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4097}, std::size_t{3 * 1024 * 1024 + 5}}) {
      SCOPED_TRACE(size);
      const std::vector<std::uint8_t> package = Package(size);
      const std::vector<std::uint8_t> streamed = Streamed(stub, package);
      EXPECT_TRUE(streamed == EmbedPackage(stub, package, kTexts));
      const PeImage out(streamed);
      EXPECT_EQ(out.CheckSum(), ComputeCheckSum(out.Bytes(), out.CheckSumOffset()));
      EXPECT_EQ(FindPackageResource(out), package);
    }
  }
}

TEST(StreamedEmbedding, APackageThatEndsEarlyIsAStreamError) {
  const PeImage stub(test::BuildProgramWithResources(kStubs[0].resources));
  const RewrittenImage image = LayOutPackageProgram(stub, 5000, kTexts);
  platform::MemoryStream shortData(Package(4999));
  platform::MemoryStream out;
  EXPECT_THROW(WriteRewrittenImage(image, shortData, out), EStreamError);
}

TEST(StreamedEmbedding, TheChecksumOfPiecesIsTheChecksumOfTheWhole) {
  std::vector<std::uint8_t> file = Package(10001);
  constexpr std::size_t kField = 0x98;
  std::fill(file.begin() + kField, file.begin() + kField + 4, 0);
  std::mt19937 random(4);
  for (int round = 0; round < 20; ++round) {
    StreamingCheckSum sum;
    for (std::size_t at = 0; at < file.size();) {
      const std::size_t piece = std::min<std::size_t>(random() % 700, file.size() - at);
      sum.Add(std::span<const std::uint8_t>(file).subspan(at, piece));
      at += piece;
    }
    EXPECT_EQ(sum.Value(), ComputeCheckSum(file, kField)) << round;
  }
}

// A program too large to hold is read from its head and, piece by piece, its resource tree: the
// places name the bytes the whole image's resources hold.
TEST(ResourcePlaces, NameTheBytesOfEachResourceInTheFile) {
  const PeImage stub(test::BuildProgramWithResources(kStubs[0].resources));
  const std::vector<std::uint8_t> program = EmbedPackage(stub, Package(200000), kTexts);
  const std::vector<ResourceEntry> whole = ReadResources(PeImage(program));
  platform::MemoryStream file(program);
  const PeImage head = ReadProgramHead(file);
  EXPECT_EQ(head.FileSize(), program.size());
  const std::vector<ResourcePlace> places = ReadResourcePlaces(head, file);
  ASSERT_EQ(places.size(), whole.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(whole[i].type.Describe() + "/" + whole[i].name.Describe());
    EXPECT_TRUE(places[i].type == whole[i].type);
    EXPECT_TRUE(places[i].name == whole[i].name);
    EXPECT_EQ(places[i].language, whole[i].language);
    ASSERT_EQ(places[i].size, whole[i].data->size());
    EXPECT_TRUE(std::equal(whole[i].data->begin(), whole[i].data->end(),
                           program.begin() + static_cast<std::ptrdiff_t>(places[i].offset)));
  }
  const auto package = FindRcDataPlace(head, file, "setres");
  ASSERT_TRUE(package.has_value());
  EXPECT_EQ(package->size, 200000u);
  EXPECT_FALSE(FindRcDataPlace(head, file, "QMFILES").has_value());
}

TEST(ResourcePlaces, AProgramCutShortOrWithoutResourcesIsSeenSo) {
  const std::vector<std::uint8_t> program = EmbedPackage(
      PeImage(test::BuildProgramWithResources(kStubs[0].resources)), Package(20000), kTexts);
  // Cut inside the resource section: the head's checks are made against the whole file.
  platform::MemoryStream cut(std::vector<std::uint8_t>(program.begin(), program.end() - 9000));
  EXPECT_THROW(ReadProgramHead(cut), Exception);
  // A head too short for the resource tree refuses to serve bytes beyond it.
  const PeImage headers(std::vector<std::uint8_t>(program.begin(), program.begin() + 0x400),
                        program.size());
  EXPECT_THROW(ReadResources(headers), Exception);
  test::TestPe bare;
  bare.sections.push_back({".text", std::vector<std::uint8_t>(64, 0xC3), 0x60000020});
  platform::MemoryStream none(bare.Build());
  EXPECT_TRUE(ReadResourcePlaces(ReadProgramHead(none), none).empty());
}

}  // namespace
}  // namespace qm::pefile
