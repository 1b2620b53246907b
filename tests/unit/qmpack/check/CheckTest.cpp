#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/ByteOrder.h"
#include "package/PackageNames.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestPeBuilder.h"
#include "tests/unit/datafile/ContainerBuilder.h"
#include "tests/unit/qmpack/zip/ZipTestFiles.h"
#include "tests/unit/unzip/TestZip.h"
#include "tools/qmpack/check/PackageCheck.h"
#include "tools/qmpack/check/ProgramCheck.h"
#include "tools/qmpack/zip/FolderScan.h"
#include "zip/ZipWriter.h"

namespace qm::qmpack {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;
using Kind = Findings::Kind;
using zip::WriteZip;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes FirstHalf(const Bytes& bytes) {
  return Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2);
}
Bytes TextPayload(const std::string& text) { return Of(text + '\0'); }

// An archive of the named files, as qmpack writes one.
Bytes Zip(const std::map<std::string, std::string>& files) {
  test::TempFolder f;
  for (const auto& [name, content] : files) f.Write("src/" + name, content);
  platform::MemoryStream out;
  if (!files.empty()) WriteZip(ScanFolder(f.Path() / "src", 315532800), out);
  return out.Bytes();
}

// The archive with names changed in both their headers, each to one of the same length (to
// names qmpack itself would never pack).
Bytes Renamed(Bytes zip, const std::map<std::string, std::string>& names) {
  for (const auto& [from, to] : names) {
    for (auto at = zip.begin();
         (at = std::search(at, zip.end(), from.begin(), from.end())) != zip.end();) {
      at = std::copy(to.begin(), to.end(), at);
    }
  }
  return zip;
}

// A one-entry archive whose deflated data is followed by a byte its sizes count.
Bytes WithBytesAfterTheData(Bytes zip) {
  const std::size_t nameLength = platform::ReadU16(zip, 26, "the name's length");
  const std::size_t dataEnd = 30 + nameLength + platform::ReadU32(zip, 18, "the size");
  zip.insert(zip.begin() + static_cast<std::ptrdiff_t>(dataEnd), 0x00);
  const std::size_t central = dataEnd + 1;
  platform::PutU32(zip, 18, platform::ReadU32(zip, 18, "the size") + 1);
  platform::PutU32(zip, central + 20, platform::ReadU32(zip, central + 20, "the size") + 1);
  const std::size_t end = zip.size() - 22;
  platform::PutU32(zip, end + 16, platform::ReadU32(zip, end + 16, "the directory") + 1);
  return zip;
}

// A one-entry archive whose entry says it was made on Unix as a symbolic link.
Bytes AsSymbolicLink(Bytes zip) {
  const std::size_t central = zip.size() - 22 - 46 - platform::ReadU16(zip, 26, "the name");
  platform::PutU16(zip, central + 4, 0x0314);  // made by Unix, version 2.0
  platform::PutU32(zip, central + 38, 0120777u << 16);
  return zip;
}

// The records of a sound package, in the order qmpack writes them.
using Records = std::vector<std::pair<std::string, Bytes>>;
Records GoodRecords() {
  return {{"Application", Zip({{"Quillmark.Exe", "MZ program"}, {"ReadMe.txt", "read me"}})},
          {"AppName", TextPayload("Velko Quillmark")},
          {"Version", TextPayload("1.2.0")},
          {"Comments", TextPayload("Signatures and quick replies")},
          {"Support", TextPayload("http://www.velko.example/support")},
          {"MailProg", TextPayload(package::kOutlookExpress)},
          {"License", Of("{\\rtf1\\ansi The licence.}")},
          {"Icon", qm::test::MakeBitmap(32, 32)},
          {"OELogo", qm::test::MakeBitmap(48, 48)}};
}

Bytes Package(const Records& records) {
  testing::ContainerBuilder builder;
  for (const auto& [ident, payload] : records) builder.Entry("Setup", ident, payload);
  return builder.Get();
}

Records Without(Records records, const std::string& ident) {
  std::erase_if(records, [&](const auto& r) { return r.first == ident; });
  return records;
}

Records With(Records records, const std::string& ident, Bytes payload) {
  for (auto& r : records) {
    if (r.first == ident) r.second = payload;
  }
  return records;
}

struct Expected {
  Kind kind;
  std::string text;  // a part of the finding
};

std::string Listing(const Findings& findings) {
  std::string text;
  for (const auto& f : findings.All()) text += "  " + f.text + "\n";
  return text;
}

// The problems and warnings, in order; the notes, which tell what is done as meant, are
// another test's.
void ExpectFindings(const Findings& findings, const std::vector<Expected>& expected) {
  std::vector<Findings::Finding> found;
  for (const auto& f : findings.All()) {
    if (f.kind != Kind::Note) found.push_back(f);
  }
  ASSERT_EQ(found.size(), expected.size()) << Listing(findings);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(found[i].kind, expected[i].kind) << found[i].text;
    EXPECT_NE(found[i].text.find(expected[i].text), std::string::npos) << found[i].text;
  }
}

TEST(CheckPackage, ASoundPackageHasNothingToReport) {
  Findings findings;
  CheckPackage(Package(GoodRecords()), findings);
  EXPECT_EQ(findings.Count(Kind::Problem) + findings.Count(Kind::Warning), 0) << Listing(findings);
}

TEST(CheckPackage, FindsWhatTheSetupWouldFailOnSkipOrShowWrongly) {
  const Records good = GoodRecords();
  const Bytes badZip = [] {
    Bytes zip = Zip({{"a.txt", std::string(3000, 'a')}, {"cxn.txt", "x"}, {"b.txt", "b"}});
    zip[30 + 5 + 8] ^= 0xFF;  // a.txt's deflated data
    return Renamed(zip, {{"cxn.txt", "con.txt"}});
  }();
  struct Case {
    const char* what;
    Bytes package;
    std::vector<Expected> expected;
  } cases[] = {
      {"no archive",
       Package(Without(good, "Application")),
       {{Kind::Problem, "Setup/Application is missing: the setup would install no files"}}},
      {"an archive that is no ZIP",
       Package(With(good, "Application", Of("not a zip at all, not at all"))),
       {{Kind::Problem, "Setup/Application: no end of central directory record"}}},
      {"an archive with a damaged entry and a name the setup refuses",
       Package(With(good, "Application", badZip)),
       {{Kind::Problem, "entry \"a.txt\""},
        {Kind::Problem,
         "the setup would not install \"con.txt\": its name is refused: "
         "\"con.txt\" is a reserved device name."},
        {Kind::Problem,
         "holds no Quillmark.Exe (AppName without its first \"Velko \", and \".Exe\")"}}},
      {"two entries the setup puts in one place, and its own licence file",
       Package(With(good, "Application",
                    Renamed(Zip({{"a/ReadMe.txt", "one"},
                                 {"b/ReadMx.txt", "two"},
                                 {"Licence.Rtf", "not the licence"}}),
                            {{"b/ReadMx.txt", "b/README.TXT"}, {"Licence.Rtf", "License.Rtf"}}))),
       {{Kind::Problem,
         "Setup/Application: the setup writes License.Rtf itself, over the one "
         "the archive installs"},
        {Kind::Problem,
         "2 entries would be installed as one file: \"a/ReadMe.txt\", \"b/README.TXT\"; it holds "
         "\"b/README.TXT\"."},
        {Kind::Problem,
         "holds no Quillmark.Exe (AppName without its first \"Velko \", and \".Exe\")"}}},
      {"bytes after an entry's data",
       Package(With(good, "Application",
                    WithBytesAfterTheData(Zip({{"a.txt", std::string(40, 'a')}})))),
       {{Kind::Problem,
         "the setup would not install \"a.txt\": entry \"a.txt\" has bytes after "
         "its compressed data"},
        {Kind::Problem,
         "holds no Quillmark.Exe (AppName without its first \"Velko \", and \".Exe\")"}}},
      {"an entry the setup installs though qmpack build refuses it",
       Package(With(good, "Application", AsSymbolicLink(Zip({{"a.txt", "target"}})))),
       {{Kind::Warning,
         "the setup installs \"a.txt\", but qmpack build would refuse the archive: "
         "entry \"a.txt\" is a symbolic link"},
        {Kind::Problem,
         "holds no Quillmark.Exe (AppName without its first \"Velko \", and \".Exe\")"}}},
      {"an archive without files",
       Package(With(good, "Application",
                    Bytes{0x50, 0x4B, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
       {{Kind::Problem, "Setup/Application holds no files"},
        {Kind::Problem,
         "holds no Quillmark.Exe (AppName without its first \"Velko \", and \".Exe\")"}}},
      {"no AppName",
       Package(Without(good, "AppName")),
       {{Kind::Problem, "Setup/AppName is missing: the setup would register no uninstall entry"}}},
      {"a blank AppName",
       Package(With(good, "AppName", TextPayload("  \t"))),
       {{Kind::Warning, "Setup/AppName holds a control character"},
        {Kind::Problem, "Setup/AppName is blank"}}},
      {"a backslash in AppName",
       Package(With(good, "AppName", TextPayload("Velko Quill\\mark"))),
       {{Kind::Problem, "holds a backslash"},
        {Kind::Problem, "Velko\\Quill\\mark: it holds the character \\"}}},
      {"a device for a folder",
       Package(With(good, "AppName", TextPayload("Velko COM1.x"))),
       {{Kind::Problem,
         "could not make the folder it proposes, Velko\\COM1.x: \"COM1.x\" names a"}}},
      {"nothing left of the name for the folder",
       Package(With(good, "AppName", TextPayload("Velko "))),
       {{Kind::Problem, "Velko\\: it is empty"}}},
      {"a trailing blank, which Windows leaves off the folder",
       Package(With(good, "AppName", TextPayload("Velko Quillmark "))),
       {{Kind::Warning, "Velko\\Quillmark , ends in a blank or a dot"},
        {Kind::Problem, "holds no Quillmark .Exe"}}},
      {"a text in UTF-8",
       Package(With(good, "Comments", TextPayload("Caf\xC3\xA9 add-on"))),
       {{Kind::Warning,
         "Setup/Comments looks like UTF-8 stored as it is; the setup shows it as "
         "\"Caf\xC3\x83\xC2\xA9 add-on\""}}},
      {"a byte Windows-1252 leaves undefined",
       Package(With(good, "Version", TextPayload("1.\x81"))),
       {{Kind::Warning, "Setup/Version holds the byte 0x81"}}},
      {"bytes after a text's zero",
       Package(With(good, "Support", Of("http://a\0hidden"s))),
       {{Kind::Warning,
         "Setup/Support: the setup reads the text up to its zero byte; the 6 bytes"}}},
      {"no MailProg",
       Package(Without(good, "MailProg")),
       {{Kind::Problem, "Setup/MailProg is missing"}}},
      {"MailProg in UTF-8",
       Package(With(good, "MailProg", TextPayload("Microsoft\xC2\xAE Outlook"))),
       {{Kind::Warning, "looks like UTF-8"},
        {Kind::Problem, "(it is \"Microsoft\xC2\xAE Outlook\" in UTF-8)"}}},
      {"MailProg in other letters",
       Package(With(good, "MailProg", TextPayload("microsoft\xAE outlook express"))),
       {{Kind::Problem, "the letter case or the blanks differ"}}},
      {"no licence",
       Package(Without(good, "License")),
       {{Kind::Warning, "Setup/License is missing: the licence page would show no text"}}},
      {"a licence in plain text",
       Package(With(good, "License", Of("plain words"))),
       {{Kind::Warning, "Setup/License is not Rich Text"}}},
      {"an icon the setup cannot show",
       Package(With(good, "Icon", Of("BMnot really"))),
       {
           {Kind::Problem, "Setup/Icon is not a bitmap the setup can show ("},
       }},
      {"a logo of another size",
       Package(With(good, "OELogo", qm::test::MakeBitmap(32, 32))),
       {{Kind::Warning, "Setup/OELogo is 32 x 32 pixels; the welcome page expects 48 x 48"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Findings findings;
    CheckPackage(c.package, findings);
    ExpectFindings(findings, c.expected);
  }
}

// What the setup does as meant that a vendor should know: the folders it leaves out, the links
// of the program group (the setup's own listing and rules over what it installed and wrote), the
// colour a picture loses, and a file whose path in the proposed folder Windows cannot take.
TEST(CheckPackage, TellsWhatTheSetupMakesOfTheFilesAndPictures) {
  const Records good = GoodRecords();
  // An 8-bit icon whose bottom-left pixel is palette entry 7, RGB(1, 2, 3).
  Bytes icon = qm::test::MakeBitmap({.width = 32, .height = 32, .bitCount = 8});
  platform::PutU32(icon, 54 + 7 * 4, 0x00010203);
  icon[platform::ReadU32(icon, 10, "the pixels")] = 7;
  const std::string longShort(100, 'L');
  // 260 characters in the folder, one too many; one less fits.
  const std::string longName = std::string(132, 'n') + ".txt";
  struct Case {
    const char* what;
    Records records;
    std::vector<Expected> notes;     // a part of each note, in order
    std::vector<Expected> findings;  // the problems and warnings
  } cases[] = {
      {"files in folders",
       With(good, "Application",
            Zip({{"Quillmark.Exe", "MZ"}, {"docs/Guide.chm", "g"}, {"docs/img/a.gif", "a"}})),
       {{Kind::Note,
         "installs every file into the destination folder by its name alone: \"docs/Guide.chm\" "
         "as Guide.chm, \"docs/img/a.gif\" as a.gif."},
        {Kind::Note, ""},
        {Kind::Note, ""},
        {Kind::Note, ""}},
       {}},
      {"the program group, two files with one link name",
       With(good, "Application",
            Zip({{"Quillmark.Exe", "MZ"},
                 {"Main.chm", "c"},
                 {"Main.exe", "e"},
                 {"Core.dll", "d"},
                 {"qmupd.exe", "u"}})),
       {{Kind::Note,
         "the program group Velko\\Quillmark gets a link for each file a user may open: License "
         "(License.Rtf), Main (Main.chm), Main (Main.exe), Quillmark (Quillmark.Exe); none for "
         "Core.dll, qmupd.exe, Uninstall.000."},
        {Kind::Note, ""},
        {Kind::Note, ""}},
       {{Kind::Warning, "the program group's links for Main.chm, Main.exe have one name"}}},
      {"the transparent colour",
       With(good, "Icon", icon),
       {{Kind::Note, ""},
        {Kind::Note,
         "Setup/Icon: the welcome page draws it transparently, leaving out every pixel "
         "of the colour of its bottom-left one, RGB(1, 2, 3)."},
        {Kind::Note,
         "Setup/OELogo: the welcome page draws it transparently, leaving out every "
         "pixel of the colour of its bottom-left one, RGB(128, 128, 128)."}},
       {}},
      {"a name too long for the proposed folder",
       With(With(good, "AppName", TextPayload("Velko " + longShort)), "Application",
            Zip({{longShort + ".Exe", "MZ"}, {longName, "x"}, {longName.substr(1), "fits"}})),
       {{Kind::Note, ""}, {Kind::Note, ""}, {Kind::Note, ""}},
       {{Kind::Problem,
         "the setup would not install \"" + longName +
             "\" into the folder it proposes, where its path has 260 characters: Cannot create "
             "file \"C:\\Program Files\\Velko\\" +
             longShort + "\\" + longName + "\". The filename or extension is too long."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Findings findings;
    CheckPackage(Package(c.records), findings);
    ExpectFindings(findings, c.findings);
    std::vector<std::string> notes;
    for (const auto& f : findings.All()) {
      if (f.kind == Kind::Note) notes.push_back(f.text);
    }
    ASSERT_EQ(notes.size(), c.notes.size()) << Listing(findings);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_NE(notes[i].find(c.notes[i].text), std::string::npos) << notes[i];
    }
  }
}

// The Outlook Express setup names its program after the product; the Outlook one never starts a
// program of its own.
TEST(CheckPackage, AnOutlookExpressPackageWithoutItsProgramIsAProblem) {
  const Records noProgram = With(GoodRecords(), "Application", Zip({{"MailHelper.exe", "MZ"}}));
  Findings express;
  CheckPackage(Package(noProgram), express);
  ExpectFindings(express, {{Kind::Problem,
                            "Setup/Application holds no Quillmark.Exe (AppName without its first "
                            "\"Velko \", and \".Exe\"): the setup's shortcuts, its auto-start "
                            "value, the entry's icon and Finish would all name a program that is "
                            "not there."}});
  Findings outlook;
  CheckPackage(Package(With(noProgram, "MailProg", TextPayload(package::kOutlook))), outlook);
  ExpectFindings(outlook, {});
  // The file system ignores the letter case, and so does the check.
  Findings anyCase;
  CheckPackage(Package(With(GoodRecords(), "Application", Zip({{"QUILLMARK.exe", "MZ"}}))),
               anyCase);
  ExpectFindings(anyCase, {});
}

TEST(CheckPackage, NamesRecordsNoLookupReachesAndBytesAfterTheLast) {
  testing::ContainerBuilder builder;
  for (const auto& [ident, payload] : GoodRecords()) builder.Entry("Setup", ident, payload);
  builder.Entry("Setup", "Licence", Of("{\\rtf1 typo}"));
  builder.Entry("SETUP", "appname", TextPayload("Velko Shadow"));
  builder.Entry("Other", "AppName", TextPayload("x"));
  Bytes package = builder.Get();
  const std::size_t shadow = builder.Offsets()[10];
  package.insert(package.end(), {0x12, 0x34, 0x56});  // a header cut short
  Findings findings;
  CheckPackage(package, findings);
  ExpectFindings(findings, {{Kind::Warning, "record Setup/Licence is not one the setup reads"},
                            {Kind::Warning, "record SETUP/appname at offset " +
                                                std::to_string(shadow) + " is never read"},
                            {Kind::Warning, "record Other/AppName is not one the setup reads"},
                            {Kind::Warning, "3 bytes after the last record are no whole record"}});
}

// A name without a code page of its own is read both ways: what the setup installs and what a
// tool that wrote code page 437 meant. One in UTF-8, by the flag or a Unicode path, needs neither.
TEST(CheckPackage, ANameWithoutUtf8IsShownInWindows1252AndCodePage437) {
  using unzip::test::TestEntry;
  TestEntry qmpacks{"docs/Caf\xE9.txt", Of("as qmpack writes it")};
  TestEntry windows{"R\x82sum\x82.txt", Of("as Windows' compressed folders write it")};
  TestEntry infoZip{
      "Fa\x87"
      "ade.txt",
      Of("with Info-ZIP's Unicode path")};
  infoZip.extra = unzip::test::UnicodePathExtra(infoZip.name,
                                                "Fa\xC3\xA7"
                                                "ade.txt");
  TestEntry flagged{
      "Stra\xC3\x9F"
      "e.txt",
      Of("flagged UTF-8")};
  flagged.flags = 0x0800;
  const TestEntry program{"Quillmark.Exe", Of("MZ")};
  const Bytes zip = unzip::test::BuildZip({program, qmpacks, windows, infoZip, flagged}).bytes;
  Findings findings;
  CheckPackage(Package(With(GoodRecords(), "Application", zip)), findings);
  ExpectFindings(findings, {});
  // Only the two names that neither the flag nor a Unicode path settles get both readings.
  std::vector<std::string> readings;
  for (const auto& f : findings.All()) {
    if (f.kind == Kind::Note && f.text.find("code page 437") != std::string::npos) {
      readings.push_back(f.text);
    }
  }
  const std::vector<std::string> expected = {
      "Setup/Application: \"docs/Caf\xC3\xA9.txt\" has no UTF-8 flag and no Unicode path, so "
      "the setup reads it in Windows-1252, as qmpack writes names, and installs Caf\xC3\xA9.txt; "
      "in code page 437, as Windows' compressed folders and DOS tools write names, it reads "
      "\"docs/Caf\xCE\x98.txt\".",
      "Setup/Application: \"R\xE2\x80\x9Asum\xE2\x80\x9A.txt\" has no UTF-8 flag and no Unicode "
      "path, so the setup "
      "reads it in Windows-1252, as qmpack writes names, and installs "
      "R\xE2\x80\x9Asum\xE2\x80\x9A.txt; in code page 437, as Windows' compressed folders and "
      "DOS tools write names, it reads \"R\xC3\xA9sum\xC3\xA9.txt\"."};
  EXPECT_EQ(readings, expected) << Listing(findings);
}

TEST(CheckPackage, AFileThatIsNoContainerIsOneProblem) {
  Findings findings;
  CheckPackage(Of(std::string(100, 'x')), findings);
  ExpectFindings(findings, {{Kind::Problem,
                             "not a record container the setup can read: Invalid "
                             "file format."}});
}

// The stub's resources as the real one has them.
std::vector<pefile::test::TestResource> StubResources() {
  const auto rcdata = [](const char16_t* name, Bytes data) {
    return pefile::test::TestResource{10, {}, 0, name, 1033, std::move(data)};
  };
  Bytes group = {0, 0, 1, 0, 1, 0};  // one image, id 1
  group.resize(6 + 14, 0);
  group[6 + 12] = 1;
  Bytes clip = Of("RIFF\x10\0\0\0AVI LIST"s);
  return {rcdata(u"QMHEADER", qm::test::MakeBitmap(20, 20)),
          rcdata(u"QMSIDE", qm::test::MakeBitmap(150, 313)),
          rcdata(u"QMFOLDER", qm::test::MakeBitmap(16, 16)),
          rcdata(u"SETRES", Package(GoodRecords())),
          {0, u"AVI", 0, u"QMFINDFILE", 1033, clip},
          {14, {}, 0, u"MAINICON", 1033, group},
          {3, {}, 1, {}, 1033, Bytes(40, 0x33)},
          {24, {}, 1, {}, 1033, Of("<assembly/>")},
          {16, {}, 1, {}, 1033, Bytes(60, 0)}};
}

std::vector<pefile::test::TestResource> Change(std::vector<pefile::test::TestResource> resources,
                                               const std::u16string& name,
                                               std::optional<Bytes> data) {
  for (auto it = resources.begin(); it != resources.end(); ++it) {
    if (it->name != name) continue;
    if (data) {
      it->data = *data;
    } else {
      resources.erase(it);
    }
    break;
  }
  return resources;
}

std::vector<pefile::test::TestResource> WithoutType(std::vector<pefile::test::TestResource> r,
                                                    std::uint32_t type) {
  std::erase_if(r, [&](const auto& e) { return e.typeId == type && e.typeName.empty(); });
  return r;
}

TEST(CheckSetupProgram, FindsTheStubsMissingOrBrokenResourcesAndChecksThePackage) {
  const std::string unsignedWarning = "it is not signed";
  struct Case {
    const char* what;
    std::vector<pefile::test::TestResource> resources;
    std::vector<Expected> expected;  // after the warning that it is not signed
  } cases[] = {
      {"the stub as it should be", StubResources(), {}},
      {"the side picture deflated, as the stub carries it",
       Change(StubResources(), u"QMSIDE", qm::test::Deflated(qm::test::MakeBitmap(150, 313))),
       {}},
      {"a deflated side picture that is cut short",
       Change(StubResources(), u"QMSIDE",
              FirstHalf(qm::test::Deflated(qm::test::MakeBitmap(150, 313)))),
       {{Kind::Problem,
         "the stub's RCDATA QMSIDE is not a bitmap the setup can show (its deflated bitmap ends "
         "before its stream does)"}}},
      {"a deflated side picture that is no bitmap",
       Change(StubResources(), u"QMSIDE", qm::test::Deflated(Of("BM?"))),
       {{Kind::Problem, "the stub's RCDATA QMSIDE is not a bitmap the setup can show"}}},
      {"no side picture",
       Change(StubResources(), u"QMSIDE", std::nullopt),
       {{Kind::Problem,
         "the stub's RCDATA QMSIDE is missing: the setup would stop at its start "
         "with \"Resource QMSIDE not found\""}}},
      {"a header that is no bitmap",
       Change(StubResources(), u"QMHEADER", Of("BM?")),
       {{Kind::Problem, "the stub's RCDATA QMHEADER is not a bitmap the setup can show"}}},
      {"no folder picture",
       Change(StubResources(), u"QMFOLDER", Bytes{}),
       {{Kind::Problem, "the stub's RCDATA QMFOLDER is missing"}}},
      {"no clip",
       Change(StubResources(), u"QMFINDFILE", std::nullopt),
       {{Kind::Problem, "the stub's AVI QMFINDFILE is missing"}}},
      {"a clip that is no AVI",
       Change(StubResources(), u"QMFINDFILE", Of("RIFF\x10\0\0\0WAVEfmt "s)),
       {{Kind::Problem, "is not an AVI clip"}}},
      {"no icon",
       Change(StubResources(), u"MAINICON", std::nullopt),
       {{Kind::Warning, "the stub's icon MAINICON is missing"}}},
      {"an icon group naming an image that is missing",
       WithoutType(StubResources(), 3),
       {{Kind::Warning, "names image 1, which is missing"}}},
      {"no manifest", WithoutType(StubResources(), 24), {{Kind::Warning, "no manifest"}}},
      {"no version", WithoutType(StubResources(), 16), {{Kind::Warning, "no version information"}}},
      {"no package",
       Change(StubResources(), u"SETRES", std::nullopt),
       {{Kind::Problem, "it holds no package (no SETRES resource)"}}},
      {"a package with a fault",
       Change(StubResources(), u"SETRES", Package(Without(GoodRecords(), "MailProg"))),
       {{Kind::Problem, "Setup/MailProg is missing"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Findings findings;
    CheckSetupProgram(pefile::PeImage(pefile::test::BuildProgramWithResources(c.resources)),
                      findings);
    std::vector<Expected> expected = {{Kind::Warning, unsignedWarning}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    ExpectFindings(findings, expected);
  }
}

TEST(CheckSetupProgram, ALibraryOrAnotherMachinesProgramIsAProblem) {
  pefile::test::TestPe dll;
  dll.characteristics = 0x2102;
  dll.sections.push_back({".text", Bytes(16, 0xC3), 0x60000020});
  pefile::test::TestPe arm = dll;
  arm.characteristics = 0x0102;
  arm.machine = 0x01C4;
  for (const auto& [pe, text] : {std::pair{dll, "a library or an object file"},
                                 std::pair{arm, "not a 32-bit Windows program"}}) {
    Findings findings;
    CheckSetupProgram(pefile::PeImage(pe.Build()), findings);
    ASSERT_FALSE(findings.All().empty());
    EXPECT_EQ(findings.All()[0].kind, Kind::Problem);
    EXPECT_NE(findings.All()[0].text.find(text), std::string::npos) << Listing(findings);
  }
}

}  // namespace
}  // namespace qm::qmpack
