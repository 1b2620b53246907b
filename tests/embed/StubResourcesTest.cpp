#include <gtest/gtest.h>

#include "pefile/PackageEmbedder.h"
#include "pefile/PeChecksum.h"
#include "pefile/PeImage.h"
#include "pefile/ResourceTable.h"
#include "tests/embed/EmbedFixture.h"
#include "tests/wine/WinePrefix.h"

// The real stub through `qmpack embed`, read back natively.
namespace qm::embedtest {
namespace {

std::vector<pefile::ResourceEntry> KeptResources(const pefile::PeImage& image) {
  std::vector<pefile::ResourceEntry> kept;
  for (auto& entry : pefile::ReadResources(image)) {
    if (!IsPackage(entry) && !IsVersion(entry)) kept.push_back(std::move(entry));
  }
  return kept;
}

void ExpectSameResources(const std::vector<pefile::ResourceEntry>& before,
                         const std::vector<pefile::ResourceEntry>& after) {
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::string shown = before[i].type.Describe() + "/" + before[i].name.Describe();
    EXPECT_EQ(after[i].type, before[i].type) << shown;
    EXPECT_EQ(after[i].name, before[i].name) << shown;
    EXPECT_EQ(after[i].language, before[i].language) << shown;
    EXPECT_EQ(after[i].codePage, before[i].codePage) << shown;
    EXPECT_TRUE(*after[i].data == *before[i].data) << shown << " changed";
  }
}

// The one package resource of a program, in every language it has.
std::vector<Bytes> Packages(const pefile::PeImage& image) {
  std::vector<Bytes> packages;
  for (const auto& entry : pefile::ReadResources(image)) {
    if (IsPackage(entry)) packages.push_back(*entry.data);
  }
  return packages;
}

std::string Listing(const std::filesystem::path& file) {
  const QmpackRun run = Qmpack({"list", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(RealStub, EveryOtherResourceAndSectionSurvivesTheEmbedding) {
  ScratchFolder folder;
  const std::filesystem::path stubFile = winetest::ShippedProgram("QuillmarkSetupStub.exe");
  const pefile::PeImage stub(ReadBytes(stubFile));
  const std::vector<pefile::ResourceEntry> before = KeptResources(stub);
  // The wizard's pictures, icon, manifest and clip are what is at stake.
  for (const std::uint32_t type :
       {pefile::kRtRcData, pefile::kRtIcon, pefile::kRtGroupIcon, pefile::kRtManifest}) {
    bool present = false;
    for (const auto& entry : before) present |= entry.type == pefile::ResourceId::Number(type);
    EXPECT_TRUE(present) << "the stub has no resource of type " << type;
  }
  EXPECT_TRUE(Packages(stub).empty());

  const auto package = MakePackage(folder / "first", "Velko Quillmark", "1.2.3");
  Embed(stubFile, package, folder / "Setup.exe");
  const pefile::PeImage setup(ReadBytes(folder / "Setup.exe"));
  ExpectSameResources(before, KeptResources(setup));
  EXPECT_EQ(Packages(setup), std::vector<Bytes>{ReadBytes(package)});

  // Everything before the resource section is the stub's, byte for byte.
  std::size_t index = 0;
  for (; index < stub.Sections().size() && stub.Sections()[index].name != ".rsrc"; ++index) {
    const auto& a = stub.Sections()[index];
    ASSERT_LT(index, setup.Sections().size());
    const auto& b = setup.Sections()[index];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.virtualAddress, a.virtualAddress) << a.name;
    EXPECT_EQ(b.pointerToRawData, a.pointerToRawData) << a.name;
    ASSERT_EQ(b.sizeOfRawData, a.sizeOfRawData) << a.name;
    EXPECT_TRUE(std::equal(stub.Bytes().begin() + a.pointerToRawData,
                           stub.Bytes().begin() + a.pointerToRawData + a.sizeOfRawData,
                           setup.Bytes().begin() + b.pointerToRawData))
        << a.name << " changed";
  }
  EXPECT_LT(index, stub.Sections().size()) << "the stub has no resource section";
  EXPECT_EQ(setup.CheckSum(), pefile::ComputeCheckSum(setup.Bytes(), setup.CheckSumOffset()));

  EXPECT_EQ(Listing(folder / "Setup.exe"), Listing(package));
  EXPECT_NE(Listing(folder / "Setup.exe").find("\tSetup\tAppName\t16\n"), std::string::npos);
}

// A Setup.exe used as the stub again keeps one package, the new one, and still every resource
// of the original stub.
TEST(RealStub, EmbeddingAgainReplacesThePackage) {
  ScratchFolder folder;
  const std::filesystem::path stubFile = winetest::ShippedProgram("QuillmarkSetupStub.exe");
  const auto first = MakePackage(folder / "first", "Velko Quillmark", "1.0");
  const auto second = MakePackage(folder / "second", "Velko Quillmark Pro", "2.0");
  Embed(stubFile, first, folder / "First.exe");
  Embed(folder / "First.exe", second, folder / "Second.exe");

  const pefile::PeImage again(ReadBytes(folder / "Second.exe"));
  ExpectSameResources(KeptResources(pefile::PeImage(ReadBytes(stubFile))), KeptResources(again));
  EXPECT_EQ(Packages(again), std::vector<Bytes>{ReadBytes(second)});
  std::size_t versions = 0;
  for (const auto& entry : pefile::ReadResources(again)) versions += IsVersion(entry);
  EXPECT_EQ(versions, 1u);
  EXPECT_EQ(Listing(folder / "Second.exe"), Listing(second));
}

}  // namespace
}  // namespace qm::embedtest
