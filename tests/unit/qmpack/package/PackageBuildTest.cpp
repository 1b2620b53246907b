#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/Exception.h"
#include "datafile/TDataFile.h"
#include "pefile/PackageEmbedder.h"
#include "platform/host/HostFileSystem.h"
#include "tests/support/Bytes.h"
#include "tests/support/FullManifest.h"
#include "tests/support/TestPeBuilder.h"
#include "tests/unit/qmpack/zip/ZipTestFiles.h"
#include "tools/qmpack/CommandErrors.h"
#include "tools/qmpack/ContainerSource.h"
#include "tools/qmpack/package/BuildCommandLine.h"
#include "tools/qmpack/package/Manifest.h"
#include "tools/qmpack/package/PackageContents.h"
#include "tools/qmpack/package/PackageWriter.h"
#include "tools/qmpack/package/StubEmbedding.h"
#include "tools/qmpack/package/UninstallerStub.h"
#include "tools/qmpack/zip/ZipCheck.h"
#include "unzip/TUnZipper.h"

namespace qm::qmpack {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A 24-bit Windows bitmap, bottom-up (or top-down with a negative height), in the given header.
std::vector<std::uint8_t> Bitmap(int width, int height, std::uint32_t header = 40) {
  return qm::test::MakeBitmap({.width = width, .height = height, .headerSize = header});
}

using qm::test::kFullManifest;

void MakeInputs(TempFolder& f, const std::string& manifest = kFullManifest) {
  f.Write("in/Setup.ini", manifest);
  f.Write("in/licence.rtf", "{\\rtf1\\ansi Licence}");
  f.Write("in/pictures/icon.bmp", Bitmap(32, 32));
  f.Write("in/pictures/logo.bmp", Bitmap(48, -48));
  f.Write("in/product/Quillmark.Exe", test::RandomBytes(5000, 2));
  f.Write("in/product/docs/ReadMe.txt", "read me read me read me read me");
  // The program the full manifest's Outlook Express setup installs, links and starts.
  if (manifest == kFullManifest) f.Write("in/product/Caf\xC3\xA9.Exe", "MZ the product");
}

// Pins the build time for as long as the object lives. The destructor removes the variable and
// does not bring back an earlier value, so two of these must not overlap. The variable belongs to
// the whole process, which rules out builds in other threads meanwhile.
struct ScopedEpoch {
  explicit ScopedEpoch(const char* value) { ::setenv("SOURCE_DATE_EPOCH", value, 1); }
  ~ScopedEpoch() { ::unsetenv("SOURCE_DATE_EPOCH"); }
};

// The files and paths as qmpack's own entry gives them on a POSIX system.
std::string SamePath(const std::string& utf8) { return utf8; }

// The members are built in the order they are declared, and context is made from files and out, so
// both must stay above it. The program path matters through its folder, where the stubs are looked
// for; no file of that name has to exist.
struct HostContext {
  explicit HostContext(const fs::path& program = "qmpack")
      : context{files, out, SamePath, program} {}
  platform::host::HostFileSystem files;
  platform::MemoryStream out;
  Context context;
};

// Checks the manifest and writes its package to output; the warnings.
std::vector<std::string> BuildPackage(const Manifest& manifest, const fs::path& output,
                                      Context& context) {
  // The contents are read before the output is opened, so an error in the manifest or its inputs
  // leaves no file behind. An uninstaller is not added here even though the manifest's default is
  // yes, so callers need no stub and find the archive with just their own files.
  const PackageContents contents = ReadPackageContents(manifest, context);
  // CreateExclusive fails when the file is already there, so a package needs a path of its own, as
  // one.000 and two.000 have below.
  const auto stream = context.files.OpenFile(output.string(), platform::FileOpen::CreateExclusive);
  WritePackage(contents, *stream, context.files, output.string());
  return contents.warnings;
}

// A negative size from ReadStream means that there is no such record; zero still counts as found.
// Without the found pointer a missing record and an empty one look alike, so tests about absence
// have to pass it.
std::vector<std::uint8_t> Record(platform::FileSystem& files, const fs::path& package,
                                 const char* ident, bool* found = nullptr) {
  datafile::TDataFile container(files, package.string());
  platform::MemoryStream stream;
  const std::int32_t size = container.ReadStream("Setup", ident, stream);
  if (found) *found = size >= 0;
  return stream.Bytes();
}

// The default text cannot be mistaken for a stored one here, which keeps an absent record apart
// from a record with an empty text.
std::string TextRecord(platform::FileSystem& files, const fs::path& package, const char* ident) {
  datafile::TDataFile container(files, package.string());
  return container.ReadString("Setup", ident, "<missing>");
}

TEST(PackageBuild, WritesEveryRecordAsTheSetupReadsIt) {
  TempFolder f;
  MakeInputs(f);
  HostContext host;
  platform::FileSystem& files = host.files;
  const fs::path package = f.Path() / "Setup.000";
  ScopedEpoch epoch("1709214331");
  EXPECT_TRUE(
      BuildPackage(Manifest::Read(f.Path() / "in/Setup.ini", host.context), package, host.context)
          .empty());

  EXPECT_EQ(TextRecord(files, package, "AppName"), "Velko Caf\xE9");
  EXPECT_EQ(TextRecord(files, package, "MailProg"), "Microsoft\xAE Outlook Express");
  EXPECT_EQ(TextRecord(files, package, "Version"), "2.1");
  EXPECT_EQ(TextRecord(files, package, "Comments"), "Mail add-on \x80");
  EXPECT_EQ(TextRecord(files, package, "Support"), "http://example.com/support");
  // Texts are stored with their zero byte, as WriteString stores them.
  const std::vector<std::uint8_t> raw = Record(files, package, "Version");
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{'2', '.', '1', 0}));
  EXPECT_EQ(Record(files, package, "License"), test::ReadAll(f.Path() / "in/licence.rtf"));
  EXPECT_EQ(Record(files, package, "Icon"), Bitmap(32, 32));
  EXPECT_EQ(Record(files, package, "OELogo"), Bitmap(48, -48));
  const std::vector<ZipEntryInfo> entries = CheckZip(Record(files, package, "Application"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Caf\xE9.Exe");
  EXPECT_EQ(entries[1].name, "Quillmark.Exe");
  EXPECT_EQ(entries[2].name, "docs/ReadMe.txt");
  // The records lie in the order the setup reads them.
  datafile::TDataFile container(files, package.string());
  std::vector<std::string> order;
  std::int64_t at = 0;
  const std::vector<std::uint8_t> bytes = test::ReadAll(package);
  for (const char* ident : {"Application", "AppName", "Version", "Comments", "Support", "MailProg",
                            "License", "Icon", "OELogo"}) {
    datafile::TEntryHeader header;
    ASSERT_TRUE(container.FindEntry("Setup", ident, header)) << ident;
    const std::int64_t position = at;
    at += 80 + header.size;
    EXPECT_LE(position, static_cast<std::int64_t>(bytes.size()));
  }
  EXPECT_EQ(at, static_cast<std::int64_t>(bytes.size()));
}

TEST(PackageBuild, SameInputAndEpochGiveTheSameBytesAndLeftOutKeysNoRecord) {
  TempFolder f;
  MakeInputs(f, "[Setup]\nAppName=Velko Quillmark\nMailProg=Outlook\nFiles=product\n");
  HostContext host;
  platform::FileSystem& files = host.files;
  ScopedEpoch epoch("1000000000");
  const Manifest manifest = Manifest::Read(f.Path() / "in/Setup.ini", host.context);
  BuildPackage(manifest, f.Path() / "one.000", host.context);
  // The file gets a new time between the two builds, because the packages must match whatever time
  // the file itself carries. With the epoch fixed, only the names and contents of the inputs may
  // count.
  fs::last_write_time(f.Path() / "in/product/Quillmark.Exe", fs::file_time_type::clock::now());
  BuildPackage(manifest, f.Path() / "two.000", host.context);
  EXPECT_EQ(test::ReadAll(f.Path() / "one.000"), test::ReadAll(f.Path() / "two.000"));
  EXPECT_EQ(TextRecord(files, f.Path() / "one.000", "MailProg"), "Microsoft\xAE Outlook");
  for (const char* ident : {"Version", "Comments", "Support", "License", "Icon", "OELogo"}) {
    // Starts as true so that the expectation below holds only if Record really set it to false.
    bool found = true;
    Record(files, f.Path() / "one.000", ident, &found);
    EXPECT_FALSE(found) << ident;
  }
}

TEST(PackageBuild, TakesAReadyArchiveAsItIsAndSetOverridesRelativeToTheCurrentFolder) {
  TempFolder f;
  MakeInputs(f, "[Setup]\nAppName=Old\nMailProg=Outlook\nArchive=app.zip\n");
  std::string out;
  // The archive is made by the zip command, so the machine that runs the tests needs it. It is
  // written to the folder above product, which keeps it out of its own contents.
  ASSERT_EQ(
      test::Run("cd " + test::Quoted(f.Path() / "in/product") + " && zip -q -r ../app.zip .", &out),
      0);
  HostContext host;
  platform::FileSystem& files = host.files;
  Manifest manifest = Manifest::Read(f.Path() / "in/Setup.ini", host.context);
  // The key is matched without regard to case, and the new value replaces "Old" from the file
  // instead of counting as a key given twice.
  manifest.Set("appname=Velko New", f.Path());
  // Set resolves paths against the folder it is given, not the manifest's. The same picture would
  // be "pictures/icon.bmp" inside Setup.ini, but from f.Path() it needs the leading "in/".
  manifest.Set("Icon=in/pictures/icon.bmp", f.Path());
  BuildPackage(manifest, f.Path() / "Setup.000", host.context);
  // Comparing with the whole file shows that a ready archive goes in without being packed again.
  EXPECT_EQ(Record(files, f.Path() / "Setup.000", "Application"),
            test::ReadAll(f.Path() / "in/app.zip"));
  EXPECT_EQ(TextRecord(files, f.Path() / "Setup.000", "AppName"), "Velko New");
  EXPECT_EQ(Record(files, f.Path() / "Setup.000", "Icon"), Bitmap(32, 32));
}

// An uninstaller stub: a program with a resource of its own, which the package's copy keeps.
std::vector<std::uint8_t> UninstallerStub() {
  return pefile::test::BuildProgramWithResources({{24, {}, 1, {}, 1033, {'<', '/', '>'}}});
}

// The files the setup's own extractor writes out of the package's archive, by name.
std::map<std::string, std::vector<std::uint8_t>> Installed(platform::FileSystem& files,
                                                           const fs::path& package) {
  // Unpacks with the real extractor instead of listing the zip, so the names are those an
  // installation would give. The extractor leaves out folders: docs/ReadMe.txt arrives as
  // ReadMe.txt directly in dest. That is why one flat pass over the directory is enough and the
  // bare file name can serve as the key.
  TempFolder out;
  test::WriteAll(out.Path() / "App.Zip", Record(files, package, "Application"));
  fs::create_directories(out.Path() / "dest");
  unzip::TUnZipper extractor(files);
  extractor.SetFileName((out.Path() / "App.Zip").string());
  extractor.SetBaseDirectory((out.Path() / "dest").string() + "/");
  extractor.ExtractFiles("*.*");
  std::map<std::string, std::vector<std::uint8_t>> installed;
  for (const auto& e : fs::directory_iterator(out.Path() / "dest")) {
    installed[e.path().filename().string()] = test::ReadAll(e.path());
  }
  return installed;
}

std::string FileList(const std::vector<std::uint8_t>& uninstaller) {
  // The list travels as a raw resource inside the uninstaller program. The "<no list>" text tells
  // a stub that was never given a list from one whose list is empty.
  const auto list = pefile::FindRcData(pefile::PeImage(uninstaller), "QMFILES");
  return list ? std::string(list->begin(), list->end()) : "<no list>";
}

// The level from the manifest's Level, or from --level over it: the same package either way,
// another one than at the default level, and one whose archive the setup unpacks whole.
TEST(PackageBuild, LevelAndTheLevelOptionChooseHowHardTheFilesAreDeflated) {
  TempFolder f;
  MakeInputs(f,
             "[Setup]\nAppName=Velko Quillmark\nMailProg=Outlook\nFiles=product\n"
             "Uninstaller=no\n");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "word " + std::to_string(i * 7919 % 1013) + " ";
  f.Write("in/product/words.txt", text);
  f.Write("in/fast.ini",
          "[Setup]\nAppName=Velko Quillmark\nMailProg=Outlook\nFiles=product\n"
          "Uninstaller=no\nLevel = 1\n");
  ScopedEpoch epoch("1709214331");
  HostContext host;
  std::ostringstream warnings;
  const auto build = [&](const char* manifest, const char* output, std::vector<std::string> more) {
    std::vector<std::string> args = {(f.Path() / "in" / manifest).string(), "-o",
                                     (f.Path() / output).string()};
    args.insert(args.end(), more.begin(), more.end());
    RunBuild(ParseBuildArguments(args), host.context, warnings);
    return test::ReadAll(f.Path() / output);
  };
  const auto standard = build("Setup.ini", "six.000", {});
  const auto fromManifest = build("fast.ini", "one.000", {});
  EXPECT_TRUE(build("Setup.ini", "option.000", {"--level", "1"}) == fromManifest);
  EXPECT_TRUE(build("fast.ini", "over.000", {"--level", "6"}) == standard);
  EXPECT_TRUE(build("Setup.ini", "set.000", {"--set", "Level=1"}) == fromManifest);
  EXPECT_GT(fromManifest.size(), standard.size());
  EXPECT_EQ(Installed(host.files, f.Path() / "one.000"),
            Installed(host.files, f.Path() / "six.000"));
  EXPECT_EQ(warnings.str(), "");
}

// A ready archive is checked through its file and copied from it when the package is written:
// one that changed in between is refused, never shipped unchecked.
TEST(PackageBuild, AReadyArchiveThatChangesAfterItsCheckFailsTheBuild) {
  TempFolder f;
  MakeInputs(f, "[Setup]\nAppName=Q\nMailProg=Outlook\nArchive=app.zip\nUninstaller=no\n");
  ASSERT_EQ(test::Run("cd " + test::Quoted(f.Path() / "in/product") + " && zip -q -r ../app.zip ."),
            0);
  HostContext host;
  const PackageContents contents =
      ReadPackageContents(Manifest::Read(f.Path() / "in/Setup.ini", host.context), host.context);
  ASSERT_EQ(test::Run("cd " + test::Quoted(f.Path() / "in") + " && zip -q app.zip Setup.ini"), 0);
  platform::MemoryStream package;
  try {
    WritePackage(contents, package, host.files, (f.Path() / "Setup.000").string());
    ADD_FAILURE() << "written";
  } catch (const Exception& error) {
    EXPECT_NE(std::string(error.what()).find("app.zip\" changed while it was packed"),
              std::string::npos)
        << error.what();
  }
}

// Uninstaller = yes is the default: the archive, a folder's or a ready one, gets the package's
// own uninstaller, made from the stub beside qmpack, with the names of the files the setup
// installs from it.
TEST(PackageBuild, AddsTheUninstallerListingTheFilesTheSetupInstalls) {
  for (const char* source : {"Files=product", "Archive=app.zip"}) {
    SCOPED_TRACE(source);
    TempFolder f;
    MakeInputs(f, std::string("[Setup]\nAppName=Velko Quillmark\nVersion=4.2\nMailProg=Outlook\n") +
                      source + "\n");
    f.Write("in/product/Sub/Quillmark.Dll", "MZ library");
    // Info-ZIP flags this name UTF-8; the setup installs it in Windows-1252.
    f.Write("in/product/Sub/R\xC3\xA9sum\xC3\xA9.txt", "curriculum vitae");
    ASSERT_EQ(test::Run("cd " + test::Quoted(f.Path() / "in/product") + " && zip -qr ../app.zip ."),
              0);
    test::WriteAll(f.Path() / kUninstallerStubFileName, UninstallerStub());
    HostContext host(f.Path() / "qmpack");
    std::ostringstream warnings;
    ScopedEpoch epoch("1709214331");
    RunBuild(ParseBuildArguments(
                 {(f.Path() / "in/Setup.ini").string(), "-o", (f.Path() / "Setup.000").string()}),
             host.context, warnings);

    const std::vector<std::uint8_t> archive =
        Record(host.files, f.Path() / "Setup.000", "Application");
    const std::vector<ZipEntryInfo> entries = CheckZip(archive);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().name, "Uninstall.Exe") << "added last";
    const auto installed = Installed(host.files, f.Path() / "Setup.000");
    ASSERT_EQ(installed.count("Uninstall.Exe"), 1u);
    const std::string list = FileList(installed.at("Uninstall.Exe"));
    // Every other installed file once, under the name the setup gives it, in archive order.
    std::vector<std::string> listed;
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = list.find("\r\n", at);
      listed.push_back(list.substr(at, end - at));
      at = end + 2;
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Quillmark.Dll", "Quillmark.Exe", "ReadMe.txt",
                                                "R\xE9sum\xE9.txt"}));
    EXPECT_EQ(installed.size(), 5u);
  }
}

TEST(PackageBuild, UninstallerNoNeedsNoStubAndShipsTheVendorsOwn) {
  TempFolder f;
  // The blanks around the equals sign and the capital N are on purpose: keys and values are
  // trimmed, and yes and no are accepted in any case.
  MakeInputs(f, "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nUninstaller = No\n");
  f.Write("in/product/Uninstall.Exe", "the vendor's own");
  // No stub is written beside this program path, so the build would fail if it still looked for
  // one.
  HostContext host(f.Path() / "qmpack");
  std::ostringstream warnings;
  RunBuild(ParseBuildArguments(
               {(f.Path() / "in/Setup.ini").string(), "-o", (f.Path() / "Setup.000").string()}),
           host.context, warnings);
  const auto installed = Installed(host.files, f.Path() / "Setup.000");
  ASSERT_EQ(installed.count("Uninstall.Exe"), 1u);
  EXPECT_EQ(std::string(installed.at("Uninstall.Exe").begin(), installed.at("Uninstall.Exe").end()),
            "the vendor's own");
  EXPECT_EQ(installed.size(), 3u);
}

TEST(PackageBuild, AMissingUninstallerStubIsNamedWithTheWayToDoWithout) {
  TempFolder f;
  MakeInputs(f, "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\n");
  HostContext host(f.Path() / "tools" / "qmpack");
  std::ostringstream warnings;
  try {
    RunBuild(ParseBuildArguments(
                 {(f.Path() / "in/Setup.ini").string(), "-o", (f.Path() / "Setup.000").string()}),
             host.context, warnings);
    ADD_FAILURE() << "built without an uninstaller";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "The uninstaller stub \"" + (f.Path() / "tools" / kUninstallerStubFileName).string() +
                  "\" is not there (qmpack looks beside itself and in ../share/qmpack); set "
                  "Uninstaller = no to build without it.");
  }
  EXPECT_FALSE(fs::exists(f.Path() / "Setup.000"));
}

// A value in double quotes keeps its blanks, so a vendor can give texts the setup shows with
// leading or trailing spaces; everything else is trimmed, in the file and in --set alike.
TEST(PackageBuild, QuotedValuesKeepTheirBlanksAndOthersAreTrimmed) {
  // The blanks around a value go first. If what is left starts with a double quote, just the first
  // and the last quote are taken off: a value of two blanks, " both " in quotes and a tab becomes
  // " both " with its inner blanks. Quotes further in stay, so "say "hi"" gives say "hi". He said
  // "hi" does not start with a quote and is kept whole, though it ends with one. An empty pair of
  // quotes stores an empty text, not a missing record.
  struct Case {
    const char* written;  // after "Comments =" in the manifest, or after "Comments=" in --set
    bool fromSet;
    const char* stored;
  } cases[] = {
      {"  plain words  ", false, "plain words"}, {"\"  spaced  \"", false, "  spaced  "},
      {"  \" both \"\t", false, " both "},       {"\"\"", false, ""},
      {"\"say \"hi\"\"", false, "say \"hi\""},   {"He said \"hi\"", false, "He said \"hi\""},
      {"  trimmed too  ", true, "trimmed too"},  {" \"  kept  \" ", true, "  kept  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TempFolder f;
    // When the value comes from Set, the manifest has no Comments line at all, so the stored text
    // can have come from nowhere else.
    const std::string comments = c.fromSet ? "" : std::string("Comments =") + c.written + "\n";
    MakeInputs(f, "[Setup]\nAppName = \" Velko Q \"\nMailProg = Outlook\n" + comments +
                      "Files = product\n");
    HostContext host;
    Manifest manifest = Manifest::Read(f.Path() / "in/Setup.ini", host.context);
    if (c.fromSet) manifest.Set(std::string("Comments=") + c.written, f.Path());
    BuildPackage(manifest, f.Path() / "Setup.000", host.context);
    EXPECT_EQ(TextRecord(host.files, f.Path() / "Setup.000", "Comments"), c.stored);
    // AppName is quoted in the file in every case, which also shows that a Set for one key leaves
    // the others alone.
    EXPECT_EQ(TextRecord(host.files, f.Path() / "Setup.000", "AppName"), " Velko Q ");
  }
}

// One manifest that must be refused. The tests look for message as a part of the error text, so an
// entry can give just the place and the telling words and leave out paths that change with the
// temporary folder.
struct BadInput {
  const char* what;
  const char* manifest;
  // Runs after MakeInputs, so it can add files to the folders made there. A plain function pointer
  // takes only lambdas without captures; all they need comes in through f.
  void (*prepare)(TempFolder& f);
  const char* message;
};

// The loop calls prepare without a null check, so entries with nothing to add name this function.
void Nothing(TempFolder&) {}

const BadInput kBadInputs[] = {
    {"unknown key", "[Setup]\nAppName=A\nColour=red\n", Nothing,
     "Setup.ini:3: unknown key \"Colour\""},
    {"unknown section", "[Other]\nAppName=A\n", Nothing, "Setup.ini:1: unknown section"},
    {"key outside a section", "AppName=A\n", Nothing, "Setup.ini:1: keys belong"},
    {"not key=value", "[Setup]\njust words\n", Nothing, "Setup.ini:2: expected KEY = VALUE"},
    {"key twice", "[Setup]\nAppName=A\nappname=B\n", Nothing,
     "Setup.ini:3: AppName is given twice"},
    {"no AppName", "[Setup]\nMailProg=Outlook\nFiles=product\n", Nothing, "AppName is required"},
    {"empty AppName", "[Setup]\nAppName=\nMailProg=Outlook\nFiles=product\n", Nothing,
     "Setup.ini:2: AppName is empty"},
    {"blank AppName", "[Setup]\nAppName=\"  \"\nMailProg=Outlook\nFiles=product\n", Nothing,
     "Setup.ini:2: AppName is only blanks"},
    {"unclosed quote", "[Setup]\nAppName=A\nComments=\"open\nMailProg=Outlook\nFiles=product\n",
     Nothing, "Setup.ini:3: a value that starts with a double quote must end with one"},
    {"a lone quote", "[Setup]\nAppName=\"\nMailProg=Outlook\nFiles=product\n", Nothing,
     "Setup.ini:2: a value that starts with a double quote"},
    {"no MailProg", "[Setup]\nAppName=A\nFiles=product\n", Nothing, "MailProg is required"},
    {"bad MailProg", "[Setup]\nAppName=A\nMailProg=Thunderbird\nFiles=product\n", Nothing,
     "Setup.ini:3: MailProg must be OutlookExpress or Outlook"},
    {"text outside Windows-1252",
     "[Setup]\nAppName=\xE6\x97\xA5\nMailProg=Outlook\nFiles=product\n", Nothing,
     "Setup.ini:2: AppName: the character U+65E5 '\xE6\x97\xA5' has no Windows-1252 form"},
    {"neither Files nor Archive", "[Setup]\nAppName=A\nMailProg=Outlook\n", Nothing,
     "exactly one of"},
    {"both Files and Archive",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nArchive=a.zip\n", Nothing,
     "exactly one of"},
    {"missing folder", "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=nothere\n", Nothing,
     "Setup.ini:4: the folder"},
    {"bad file name in the folder", "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\n",
     [](TempFolder& f) { f.Write("in/product/License.Rtf", "x"); }, "Setup.ini:4: "},
    {"missing licence", "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nLicense=no.rtf\n",
     Nothing, "Setup.ini:5: the file"},
    {"icon not a bitmap", "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nIcon=licence.rtf\n",
     Nothing, "Setup.ini:5: Icon \""},
    {"icon of the wrong size",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nIcon=pictures/logo.bmp\n", Nothing,
     "is 48 x 48 pixels; it must be 32 x 32"},
    {"logo of the wrong size",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nOELogo=pictures/icon.bmp\n", Nothing,
     "is 32 x 32 pixels; it must be 48 x 48"},
    {"missing archive", "[Setup]\nAppName=A\nMailProg=Outlook\nArchive=none.zip\n", Nothing,
     "Setup.ini:4: the file"},
    {"invalid archive", "[Setup]\nAppName=A\nMailProg=Outlook\nArchive=licence.rtf\n", Nothing,
     "Setup.ini:4: \""},
    {"Level not a digit from 1 to 9",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nLevel=10\n", Nothing,
     "Setup.ini:5: Level must be a number from 1 to 9, not \"10\"."},
    {"Uninstaller neither yes nor no",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nUninstaller=maybe\n", Nothing,
     "Setup.ini:5: Uninstaller must be yes or no, not \"maybe\"."},
    {"an uninstaller of the folder's own while qmpack adds one",
     "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\n",
     [](TempFolder& f) { f.Write("in/product/tools/UNINSTALL.EXE", "MZ"); }, "Setup.ini:4: \""},
    {"an uninstaller of the archive's own while qmpack adds one",
     "[Setup]\nAppName=A\nMailProg=Outlook\nArchive=app.zip\nUninstaller = YES\n",
     [](TempFolder& f) {
       f.Write("in/zipped/Uninstall.Exe", "MZ");
       // ASSERT_EQ needs a function that returns void and leaves only this lambda. If zip fails,
       // the build still runs and then reports the missing archive instead of the expected text.
       ASSERT_EQ(test::Run("cd " + test::Quoted(f.Path() / "in/zipped") +
                           " && zip -q ../app.zip "
                           "Uninstall.Exe"),
                 0);
     },
     "holds Uninstall.Exe, which qmpack adds itself; set Uninstaller = no"},
};

TEST(PackageBuild, EachValidationErrorNamesItsPlaceAndWritesNothing) {
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.what);
    TempFolder f;
    MakeInputs(f, bad.manifest);
    bad.prepare(f);
    // An earlier output is already in place: RunBuild may replace such a file on success but must
    // not touch it when the build fails.
    f.Write("Setup.000", "old content");
    HostContext host;
    std::ostringstream warnings;
    try {
      // No uninstaller stub is prepared for these cases, although most of them leave Uninstaller
      // at its default. The manifest and its inputs therefore have to be checked before the stub
      // is looked for, or the message would be about the stub.
      RunBuild(ParseBuildArguments(
                   {(f.Path() / "in/Setup.ini").string(), "-o", (f.Path() / "Setup.000").string()}),
               host.context, warnings);
      ADD_FAILURE() << "accepted";
    } catch (const ManifestError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(bad.message), std::string::npos) << message;
      // An error must fit on one line, even when it quotes a value from the manifest.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_EQ(test::ReadAll(f.Path() / "Setup.000"),
              std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
    std::size_t left = 0;
    // Adding the result of the comparison counts one for each entry that is not the input folder;
    // the one allowed is the old Setup.000.
    for (const auto& e : fs::directory_iterator(f.Path())) left += e.path().filename() != "in";
    EXPECT_EQ(left, 1u);  // no temporary file stays behind
  }
}

TEST(PackageBuild, ALicenceThatIsNotRichTextIsOnlyAWarning) {
  TempFolder f;
  MakeInputs(f, "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nLicense=plain.txt\n");
  f.Write("in/plain.txt", "plain words");
  HostContext host;
  platform::FileSystem& files = host.files;
  const auto warnings = BuildPackage(Manifest::Read(f.Path() / "in/Setup.ini", host.context),
                                     f.Path() / "S.000", host.context);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Setup.ini:5: \""), std::string::npos) << warnings[0];
  EXPECT_EQ(Record(files, f.Path() / "S.000", "License"), test::ReadAll(f.Path() / "in/plain.txt"));
}

TEST(PackageBuild, PicturesInOtherBitmapHeadersAreMeasuredToo) {
  TempFolder f;
  MakeInputs(f,
             "[Setup]\nAppName=A\nMailProg=Outlook\nFiles=product\nIcon=core.bmp\nOELogo=v5.bmp\n");
  // The 12-byte header keeps width and height in 16-bit fields, where the 40-byte and 124-byte
  // ones use 32 bits, so the header's size has to be looked at before the picture can be measured.
  f.Write("in/core.bmp", Bitmap(32, 32, 12));
  f.Write("in/v5.bmp", Bitmap(48, 48, 124));
  HostContext host;
  EXPECT_NO_THROW(BuildPackage(Manifest::Read(f.Path() / "in/Setup.ini", host.context),
                               f.Path() / "S.000", host.context));
  // One row short of 32 x 32: the width is right, so the height alone must lead to the refusal.
  f.Write("in/core.bmp", Bitmap(32, 31, 12));
  EXPECT_THROW(BuildPackage(Manifest::Read(f.Path() / "in/Setup.ini", host.context),
                            f.Path() / "S.000", host.context),
               Exception);
}

// A disk that takes capacity bytes of the package and no more.
class FullDisk : public platform::MemoryStream {
 public:
  explicit FullDisk(std::int64_t capacity) : capacity_(capacity) {}
  // Takes what still fits and returns the smaller count, as a full disk does, instead of throwing.
  // With a capacity of 40 and the position at 36, a write of 10 bytes stores 4. Beyond the
  // capacity the room is held at 0, never negative. The limit goes by position, so going back to
  // rewrite earlier bytes still works.
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const std::int64_t room = std::max<std::int64_t>(capacity_ - Position(), 0);
    return MemoryStream::Write(buffer,
                               static_cast<std::int32_t>(std::min<std::int64_t>(count, room)));
  }

 private:
  std::int64_t capacity_;
};

// The container cuts a record that the disk does not take whole back out; the build must fail
// then, not write a package that lacks the archive, a text or a picture.
TEST(PackageBuild, ADiskThatFillsFailsTheBuildWhereverItFills) {
  TempFolder f;
  MakeInputs(f);
  ScopedEpoch epoch("1709214331");
  HostContext host;
  // Read once and written many times, so WritePackage must leave the contents as they were.
  const PackageContents contents =
      ReadPackageContents(Manifest::Read(f.Path() / "in/Setup.ini", host.context), host.context);
  const std::string name = (f.Path() / "Setup.000").string();
  platform::MemoryStream whole;
  WritePackage(contents, whole, host.files, name);
  const auto size = static_cast<std::int64_t>(whole.Bytes().size());
  // The capacities fail at different places: at once, inside the first record's 80-byte header,
  // and at 300 inside the archive, which holds 5000 random bytes that hardly shrink. The logo
  // comes last and has 48 x 48 x 3 = 6912 bytes of pixels, so both size - 3000 and size - 1 cut
  // into it, the latter by a single byte.
  for (const std::int64_t capacity :
       {std::int64_t{0}, std::int64_t{40}, std::int64_t{300}, size - 3000, size - 1}) {
    SCOPED_TRACE(capacity);
    FullDisk disk(capacity);
    EXPECT_THROW(WritePackage(contents, disk, host.files, name), Exception);
  }
  // A disk with exactly enough room must succeed. The equal bytes also show that the failed
  // attempts before it changed nothing in contents.
  FullDisk enough(size);
  WritePackage(contents, enough, host.files, name);
  EXPECT_EQ(enough.Bytes(), whole.Bytes());
  // The package itself went to memory, so unlike in the other tests not even an output file may be
  // found here.
  std::size_t left = 0;
  for (const auto& e : fs::directory_iterator(f.Path())) left += e.path().filename() != "in";
  EXPECT_EQ(left, 0u);  // the archive's staging file is gone
}

TEST(BuildCommandLine, AcceptsTheThreeFormsWithOptionsAnywhere) {
  struct Case {
    std::vector<std::string> args;
    const char* manifest;
    const char* output;
    bool embed;
    const char* stub;
    std::size_t sets;
  } cases[] = {
      {{"m.ini", "-o", "S.000"}, "m.ini", "S.000", false, nullptr, 0},
      {{"-o", "S.000", "m.ini", "--set", "A=B", "--set", "Version=2"},
       "m.ini",
       "S.000",
       false,
       nullptr,
       2},
      {{"m.ini", "--stub", "-o", "Setup.exe"}, "m.ini", "Setup.exe", true, nullptr, 0},
      {{"m.ini", "--stub", "stub.exe", "-o", "Setup.exe"},
       "m.ini",
       "Setup.exe",
       true,
       "stub.exe",
       0},
      {{"--stub", "m.ini", "-o", "Setup.exe"}, "m.ini", "Setup.exe", true, nullptr, 0},
      {{"-o", "Setup.exe", "--stub", "stub.exe", "m.ini"},
       "m.ini",
       "Setup.exe",
       true,
       "stub.exe",
       0},
  };
  for (const Case& c : cases) {
    const BuildArguments a = ParseBuildArguments(c.args);
    EXPECT_EQ(a.manifest, c.manifest);
    EXPECT_EQ(a.output, c.output);
    EXPECT_EQ(a.embed, c.embed);
    EXPECT_EQ(a.stub.has_value(), c.stub != nullptr);
    if (c.stub) {
      EXPECT_EQ(*a.stub, c.stub);
    }
    EXPECT_EQ(a.sets.size(), c.sets);
  }
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"m.ini"},
                                             {"-o", "x"},
                                             {"a", "b", "-o", "x"},
                                             {"m.ini", "-o"},
                                             {"m.ini", "-o", "x", "--bad"},
                                             {"m.ini", "-o", "x", "-o", "y"},
                                             {"m.ini", "-o", "x", "--set"},
                                             {"m.ini", "-o", "x", "--jobs"},
                                             {"m.ini", "-o", "x", "--jobs", "0"},
                                             {"m.ini", "-o", "x", "--jobs", "-2"},
                                             {"m.ini", "-o", "x", "--jobs", "4x"},
                                             {"m.ini", "-o", "x", "--jobs", "257"},
                                             {"m.ini", "-o", "x", "--jobs", "99999999999"},
                                             {"m.ini", "-o", "x", "--jobs", "2", "--jobs", "3"},
                                             {"m.ini", "-o", "x", "--level"},
                                             {"m.ini", "-o", "x", "--level", "0"},
                                             {"m.ini", "-o", "x", "--level", "10"},
                                             {"m.ini", "-o", "x", "--level", "5x"},
                                             {"m.ini", "-o", "x", "--level=1", "--level", "2"}}) {
    EXPECT_THROW(ParseBuildArguments(bad), UsageError) << bad.back();
  }
  EXPECT_EQ(ParseBuildArguments({"m.ini", "-o", "x"}).jobs, 0u);
  EXPECT_EQ(ParseBuildArguments({"--jobs", "256", "m.ini", "-o", "x"}).jobs, 256u);
  EXPECT_EQ(ParseBuildArguments({"m.ini", "--jobs", "1", "-o", "x"}).jobs, 1u);
  EXPECT_FALSE(ParseBuildArguments({"m.ini", "-o", "x"}).level.has_value());
  EXPECT_EQ(ParseBuildArguments({"m.ini", "--level", "1", "-o", "x"}).level, 1);
  EXPECT_EQ(ParseBuildArguments({"--level=9", "m.ini", "-o", "x"}).level, 9);
  const EmbedArguments e = ParseEmbedArguments({"-o", "Setup.exe", "stub.exe", "Setup.000"});
  EXPECT_EQ(e.stub, "stub.exe");
  EXPECT_EQ(e.package, "Setup.000");
  EXPECT_EQ(e.output, "Setup.exe");
  EXPECT_THROW(ParseEmbedArguments({"stub.exe", "-o", "x"}), UsageError);
  EXPECT_THROW(ParseEmbedArguments({"a", "b", "c", "-o", "x"}), UsageError);
}

TEST(BuildCommandLine, BuildsIntoTheStubAndReadsThePackageBack) {
  TempFolder f;
  MakeInputs(f);
  ScopedEpoch epoch("1709214331");
  const std::vector<std::uint8_t> stub = pefile::test::BuildProgramWithResources(
      {{3, {}, 1, {}, 1033, {1, 2, 3}}, {10, {}, 0, u"SETRES", 1033, {9}}});
  test::WriteAll(f.Path() / kStubFileName, stub);
  test::WriteAll(f.Path() / kUninstallerStubFileName, UninstallerStub());
  HostContext host(f.Path() / "qmpack");
  platform::FileSystem& files = host.files;
  std::ostringstream warnings;
  // The default stub is the one beside the program.
  RunBuild(ParseBuildArguments({(f.Path() / "in/Setup.ini").string(), "--stub", "-o",
                                (f.Path() / "Setup.exe").string()}),
           host.context, warnings);
  RunBuild(ParseBuildArguments(
               {(f.Path() / "in/Setup.ini").string(), "-o", (f.Path() / "Setup.000").string()}),
           host.context, warnings);
  EXPECT_EQ(warnings.str(), "");
  const pefile::PeImage program(test::ReadAll(f.Path() / "Setup.exe"));
  EXPECT_EQ(pefile::FindPackageResource(program), test::ReadAll(f.Path() / "Setup.000"));
  {
    // Read where it lies in the program: the same records, the offsets inside the package.
    ContainerSource source(host.context, (f.Path() / "Setup.exe").string());
    EXPECT_TRUE(source.FromProgram());
    EXPECT_EQ(source.Container().ReadString("Setup", "AppName", ""), "Velko Caf\xE9");
    datafile::TDataFile package(files, (f.Path() / "Setup.000").string());
    const auto inside = source.Container().Entries();
    const auto alone = package.Entries();
    ASSERT_EQ(inside.size(), alone.size());
    for (std::size_t i = 0; i < inside.size(); ++i) {
      EXPECT_EQ(inside[i].offset, alone[i].offset);
      EXPECT_EQ(inside[i].ident, alone[i].ident);
      EXPECT_EQ(inside[i].size, alone[i].size);
    }
  }
  ContainerSource plain(host.context, (f.Path() / "Setup.000").string());
  EXPECT_FALSE(plain.FromProgram());
  EXPECT_EQ(plain.Container().FileName(), (f.Path() / "Setup.000").string());
  std::size_t left = 0;
  for (const auto& e : fs::directory_iterator(f.Path())) left += e.path().filename() != "in";
  EXPECT_EQ(left, 4u);  // the two stubs, Setup.exe, Setup.000: no temporary files

  // A program that is not a stub is refused and nothing is written.
  RunEmbed(
      ParseEmbedArguments({(f.Path() / "Setup.exe").string(), (f.Path() / "Setup.000").string(),
                           "-o", (f.Path() / "Again.exe").string()}),
      host.context);
  EXPECT_THROW(RunEmbed(ParseEmbedArguments({(f.Path() / "Setup.000").string(),
                                             (f.Path() / "Setup.000").string(), "-o",
                                             (f.Path() / "Bad.exe").string()}),
                        host.context),
               Exception);
  EXPECT_FALSE(fs::exists(f.Path() / "Bad.exe"));
}

}  // namespace
}  // namespace qm::qmpack
