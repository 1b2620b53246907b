#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "base/ByteOrder.h"
#include "base/Exception.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestPeBuilder.h"
#include "tests/unit/datafile/ContainerBuilder.h"
#include "toolkit/ExtControls.h"

// The built qmpack, run as a user runs it, over a scratch folder.
namespace qm::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? "'\\''"s : std::string(1, c);
  return quoted + "'";
}

class QmpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qmpack-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    folder_ = pattern;
    fs::create_directories(folder_ / "tmp");
  }
  void TearDown() override { fs::remove_all(folder_); }

  Outcome Qmpack(const std::vector<std::string>& args, const std::string& program = QM_QMPACK_PATH,
                 const std::string& workingFolder = ".") {
    // A temporary folder of the test's own, to see what qmpack leaves there.
    // Appended piece by piece: GCC 12 takes "literal" + string for an overlapping copy at -O2.
    std::string command = "cd ";
    command += Quote(workingFolder);
    command += " && TMPDIR=";
    command += Quote(Path("tmp"));
    command += ' ';
    command += environment_;
    command += Quote(program);
    for (const auto& arg : args) {
      command += ' ';
      command += Quote(arg);
    }
    command += " >";
    command += Quote(Path("stdout"));
    command += " 2>";
    command += Quote(Path("stderr"));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(Path("stdout")),
            ReadFile(Path("stderr"))};
  }
  std::string Path(const std::string& name) { return (folder_ / name).string(); }

  fs::path folder_;
  std::string environment_;  // NAME=VALUE words before the program, for one run
};

TEST_F(QmpackTest, PutStoresAsTheContainerWritesAndListShowsOffsetsInUtf8) {
  WriteFile(Path("app.zip"), "PK\x03\x04 archive bytes"s);
  const std::string container = Path("Setup.000");
  EXPECT_EQ(Qmpack({"put", container, "Setup", "Application", Path("app.zip")}).status, 0);
  EXPECT_EQ(
      Qmpack({"put", container, "Setup", "AppName", "--text", "Velko Caf\u00e9 \u20ac"}).status, 0);
  const Bytes expected = ContainerBuilder()
                             .Entry("Setup", "Application", BytesOf("PK\x03\x04 archive bytes"s))
                             .Entry("Setup", "AppName", BytesOf("Velko Caf\xE9 \x80\0"s))
                             .Get();
  EXPECT_EQ(BytesOf(ReadFile(container)), expected);

  const Outcome list = Qmpack({"list", container});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "0\tSetup\tApplication\t18\n98\tSetup\tAppName\t13\n");
}

TEST_F(QmpackTest, GetWritesThePayloadToStandardOutputOrAFile) {
  const std::string container = Path("Setup.000");
  const Bytes payload = BytesOf("line\r\n\0\xFF binary"s);
  WriteFile(container, ContainerBuilder()
                           .Entry("Setup", "Short", payload)
                           .Entry("\xC9t\xE9", "\xFC", BytesOf("u"))
                           .Get());
  const Outcome toStdout = Qmpack({"get", container, "setup", "SHORT"});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(BytesOf(toStdout.out), payload);
  // Names given in UTF-8 find the Windows-1252 names, case ignored.
  EXPECT_EQ(Qmpack({"get", container, "\u00c9T\u00c9", "\u00dc"}).out, "u");
  EXPECT_EQ(Qmpack({"list", container}).out, "0\tSetup\tShort\t" + std::to_string(payload.size()) +
                                                 "\n" + std::to_string(80 + payload.size()) +
                                                 "\t\u00c9t\u00e9\t\u00fc\t1\n");

  WriteFile(Path("out.bin"), "old");
  EXPECT_EQ(Qmpack({"get", container, "Setup", "Short", Path("out.bin")}).status, 0);
  EXPECT_EQ(BytesOf(ReadFile(Path("out.bin"))), payload);
}

TEST_F(QmpackTest, DeleteRemovesTheRecord) {
  const std::string container = Path("c.000");
  Qmpack({"put", container, "Setup", "A", "--text", "a"});
  Qmpack({"put", container, "Setup", "B", "--text", "b"});
  EXPECT_EQ(Qmpack({"delete", container, "Setup", "a"}).status, 0);
  EXPECT_EQ(BytesOf(ReadFile(container)),
            ContainerBuilder().Entry("Setup", "B", BytesOf("b\0"s)).Get());
}

// Every failure: its status, a one-line message naming the file, and nothing written.
TEST_F(QmpackTest, FailuresExitWithTheirStatusAndWriteNothing) {
  const std::string bad = Path("bad.000");
  const std::string badBytes(100, 'x');
  WriteFile(bad, badBytes);
  const std::string good = Path("good.000");
  const Bytes goodBytes = ContainerBuilder().Entry("Setup", "AppName", BytesOf("Q\0"s)).Get();
  WriteFile(good, goodBytes);
  const std::string missing = Path("missing.000");
  WriteFile(Path("keep.bin"), "keep");

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string inMessage;
  };
  const Case cases[] = {
      {{"list", missing}, 1, missing},
      {{"get", missing, "Setup", "AppName"}, 1, missing},
      {{"delete", missing, "Setup", "AppName"}, 1, missing},
      {{"list", bad}, 1, bad + ": Invalid file format."},
      {{"get", bad, "Setup", "AppName", Path("keep.bin")}, 1, "Invalid file format."},
      {{"put", bad, "Setup", "AppName", "--text", "x"}, 1, "Invalid file format."},
      {{"delete", bad, "Setup", "AppName"}, 1, "Invalid file format."},
      {{"get", good, "Setup", "Missing", Path("keep.bin")}, 1, good + ": no record Setup/Missing"},
      {{"delete", good, "Setup", "Missing"}, 1, "no record Setup/Missing"},
      {{"put", missing, "Setup", "A", Path("no-such-input")}, 1, "no-such-input"},
      {{"put", good, "Setup", std::string(37, 'n'), "--text", "x"}, 2, "longer than 36"},
      {{"put", good, "Setup", "AppName", "--text", "\u4e2d"}, 2, "U+4E2D"},
      {{"put", good, "Setup", "AppName", "--text"}, 2, "put takes"},
      {{"get", good, "Setup"}, 2, "get takes"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "no command"},
  };
  for (const auto& c : cases) {
    const Outcome run = Qmpack(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.status, c.status) << shown << ": " << run.err;
    EXPECT_EQ(run.err.rfind("qmpack: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.inMessage), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadFile(bad), badBytes);
  EXPECT_EQ(BytesOf(ReadFile(good)), goodBytes);
  EXPECT_EQ(ReadFile(Path("keep.bin")), "keep");
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().string().find(".qmpack-part"), std::string::npos) << entry.path();
  }
}

// The output is staged beside OUTFILE; a file of the user's that has the staging name is not
// taken over, and a failure to write the output is blamed on OUTFILE, not on the container.
TEST_F(QmpackTest, GetIntoAFileLeavesOtherFilesAloneAndNamesTheOutputOnFailure) {
  const std::string container = Path("Setup.000");
  WriteFile(container, ContainerBuilder().Entry("Setup", "AppName", BytesOf("Q\0"s)).Get());
  WriteFile(Path("out.bin.qmpack-part"), "the user's own file"s);
  const Outcome got = Qmpack({"get", container, "Setup", "AppName", Path("out.bin")});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(ReadFile(Path("out.bin")), "Q\0"s);
  EXPECT_EQ(ReadFile(Path("out.bin.qmpack-part")), "the user's own file");

  const std::string nowhere = Path("no-folder/out.bin");
  const Outcome failed = Qmpack({"get", container, "Setup", "AppName", nowhere});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("qmpack: " + nowhere + ": ", 0), 0u) << failed.err;
  EXPECT_FALSE(fs::exists(Path("no-folder")));
}

// A Setup.exe is read through the package in its SETRES resource: the same listing, offsets
// inside the package, the same payloads.
TEST_F(QmpackTest, ListAndGetReadThePackageInsideASetupProgram) {
  // Without the uninstaller, whose stub a build without the Win32 programs does not have.
  WriteFile(Path("Setup.ini"),
            "[Setup]\nAppName = Velko Caf\xC3\xA9\nMailProg = Outlook\nFiles = product\n"
            "Uninstaller = no\n"s);
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/ReadMe.txt"), "read me"s);
  WriteFile(Path("stub.exe"), pefile::test::BuildProgramWithResources(
                                  {{3, {}, 1, {}, 1033, Bytes(40, 0x33)},
                                   {24, {}, 1, {}, 1033, BytesOf("<assembly/>")}}));
  const Outcome built = Qmpack({"build", Path("Setup.ini"), "--stub", Path("stub.exe"), "-o",
                                Path("Setup.exe"), "--set", "Comments=about"});
  ASSERT_EQ(built.status, 0) << built.err;
  ASSERT_EQ(Qmpack({"build", Path("Setup.ini"), "-o", Path("Setup.000"), "--set", "Comments=about"})
                .status,
            0);

  const Outcome fromPackage = Qmpack({"list", Path("Setup.000")});
  const Outcome fromProgram = Qmpack({"list", Path("Setup.exe")});
  EXPECT_EQ(fromProgram.status, 0) << fromProgram.err;
  EXPECT_EQ(fromProgram.out, fromPackage.out);
  EXPECT_EQ(fromProgram.out.rfind("0\tSetup\t", 0), 0u) << fromProgram.out;
  EXPECT_NE(fromProgram.out.find("\tSetup\tAppName\t11\n"), std::string::npos) << fromProgram.out;

  const Outcome name = Qmpack({"get", Path("Setup.exe"), "Setup", "AppName"});
  EXPECT_EQ(name.status, 0) << name.err;
  EXPECT_EQ(name.out, "Velko Caf\xE9\0"s);
  EXPECT_EQ(Qmpack({"get", Path("Setup.exe"), "Setup", "Comments", Path("comments.bin")}).status,
            0);
  EXPECT_EQ(ReadFile(Path("comments.bin")), "about\0"s);
  const Outcome archive = Qmpack({"get", Path("Setup.exe"), "Setup", "Application"});
  EXPECT_EQ(archive.out, Qmpack({"get", Path("Setup.000"), "Setup", "Application"}).out);
  EXPECT_EQ(archive.out.rfind("PK\x03\x04", 0), 0u);
  EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// A reader that stops early (| head) fails the write instead of killing qmpack, so the copy of
// the package it read out of the setup program does not stay in the temporary folder.
TEST_F(QmpackTest, AReaderThatStopsEarlyLeavesNothingBehind) {
  WriteFile(Path("Setup.ini"),
            "[Setup]\nAppName = Q\nMailProg = Outlook\nFiles = product\nUninstaller = no\n"s);
  fs::create_directories(folder_ / "product");
  // Larger than a pipe holds, packed as it is.
  std::mt19937 random(7);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  WriteFile(Path("product/big.bin"), bytes);
  WriteFile(Path("stub.exe"),
            pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, Bytes(40, 0x33)}}));
  ASSERT_EQ(
      Qmpack({"build", Path("Setup.ini"), "-q", "--stub", Path("stub.exe"), "-o", Path("S.exe")})
          .status,
      0);
  const std::string command = "TMPDIR=" + Quote(Path("tmp")) + " " + Quote(QM_QMPACK_PATH) +
                              " get " + Quote(Path("S.exe")) + " Setup Application 2>" +
                              Quote(Path("stderr")) + " | head -c 1 >/dev/null";
  std::system(("bash -c " + Quote("set -o pipefail; " + command)).c_str());
  EXPECT_NE(ReadFile(Path("stderr")).find("standard output"), std::string::npos)
      << ReadFile(Path("stderr"));
  EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

TEST_F(QmpackTest, AProgramWithoutAPackageIsAnErrorNamingIt) {
  const Bytes program = pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, {1, 2}}});
  WriteFile(Path("NoPackage.exe"), program);
  WriteFile(Path("Cut.exe"), Bytes(program.begin(), program.begin() + 100));
  WriteFile(Path("keep.bin"), "keep"s);
  struct Case {
    std::vector<std::string> args;
    std::string inMessage;
  };
  const Case cases[] = {
      {{"list", Path("NoPackage.exe")}, "SETRES"},
      {{"get", Path("NoPackage.exe"), "Setup", "AppName"}, "SETRES"},
      {{"get", Path("NoPackage.exe"), "Setup", "AppName", Path("keep.bin")}, "SETRES"},
      {{"list", Path("Cut.exe")}, Path("Cut.exe")},
  };
  for (const auto& c : cases) {
    const Outcome run = Qmpack(c.args);
    EXPECT_EQ(run.status, 1) << c.args[1] << ": " << run.err;
    const std::string line = run.err.substr(0, run.err.find('\n'));
    EXPECT_NE(line.find(c.inMessage), std::string::npos) << line;
    EXPECT_NE(line.find(c.args[1]), std::string::npos) << line;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(ReadFile(Path("keep.bin")), "keep");
  EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// Without a STUB, build takes the one beside the qmpack that runs, wherever that was started, and
// so it does the uninstaller's stub.
TEST_F(QmpackTest, BuildTakesTheStubBesideTheRunningQmpack) {
  WriteFile(Path("Setup.ini"), "[Setup]\nAppName = Q\nMailProg = Outlook\nFiles = product\n"s);
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/ReadMe.txt"), "read me"s);
  fs::create_directories(folder_ / "tools");
  fs::copy_file(QM_QMPACK_PATH, Path("tools/qmpack"));
  const std::string stubMark(17, '\x5A');
  WriteFile(Path("tools/QuillmarkSetupStub.exe"),
            pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, BytesOf(stubMark)}}));
  WriteFile(Path("tools/QuillmarkUninstallStub.exe"),
            pefile::test::BuildProgramWithResources({{24, {}, 1, {}, 1033, BytesOf("<u/>")}}));

  // Started through a relative path from another folder: the program's own folder counts.
  const Outcome built = Qmpack({"build", Path("Setup.ini"), "--stub", "-o", Path("Setup.exe")},
                               "../tools/qmpack", Path("product"));
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(ReadFile(Path("Setup.exe")).find(stubMark), std::string::npos);
  EXPECT_EQ(Qmpack({"get", Path("Setup.exe"), "Setup", "AppName"}).out, "Q\0"s);
  const std::string archive = Qmpack({"get", Path("Setup.exe"), "Setup", "Application"}).out;
  EXPECT_NE(archive.find("Uninstall.Exe"), std::string::npos);

  // The tool installed without its stub names the file it looked for.
  fs::remove(Path("tools/QuillmarkSetupStub.exe"));
  const Outcome missing = Qmpack({"build", Path("Setup.ini"), "--stub", "-o", Path("Again.exe")},
                                 "../tools/qmpack", Path("product"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(Path("tools/QuillmarkSetupStub.exe")), std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(Path("Again.exe")));
}

// The setup shows Icon and OELogo with the same bitmap reader that build checks them with, so a
// picture the setup would refuse ("Bitmap image is not valid", and no start) fails the build,
// naming the key and what is wrong, and one that passes is one the setup shows.
TEST_F(QmpackTest, BuildRefusesAPictureTheSetupCannotShowAndAgreesWithTheSetup) {
  WriteFile(
      Path("Setup.ini"),
      "[Setup]\nAppName = Q\nMailProg = OutlookExpress\nFiles = product\nUninstaller = no\n"s);
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/ReadMe.txt"), "read me"s);
  WriteFile(Path("product/Q.Exe"), "MZ"s);
  const auto cut = [](Bytes b) {
    b.pop_back();
    return b;
  };
  const auto spoil = [](Bytes b, std::size_t at, std::uint32_t value) {
    platform::PutU32(b, at, value);
    return b;
  };
  struct Case {
    const char* what;
    const char* key;
    Bytes bitmap;
    const char* reason;  // nullptr: built
  };
  const Case cases[] = {
      {"good", "Icon", test::MakeBitmap({.width = 32, .height = 32, .bitCount = 8}), nullptr},
      {"good top-down", "OELogo", test::MakeBitmap(48, -48), nullptr},
      {"pixel data cut short", "Icon", cut(test::MakeBitmap(32, 32)), "pixel data is cut short"},
      {"wrong magic", "OELogo", spoil(test::MakeBitmap(48, 48), 0, 0x4D42584D),
       "does not start with \"BM\""},
      {"absurd size", "Icon", spoil(test::MakeBitmap(32, 32), 18, 0x7FFFFFFF),
       "outside 1 to 16384"},
      {"compressed as JPEG", "OELogo", spoil(test::MakeBitmap(48, 48), 30, 4), "compression 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("picture.bmp"), c.bitmap);
    fs::remove(Path("Setup.000"));
    const Outcome built = Qmpack({"build", Path("Setup.ini"), "-o", Path("Setup.000"), "--set",
                                  std::string(c.key) + "=" + Path("picture.bmp")});

    // What the setup's picture makes of the same bytes.
    std::string setupRefusal;
    try {
      toolkit::Picture picture{nullptr, "Image1"};
      picture.LoadBitmap(c.bitmap);
    } catch (const EInvalidBitmap& error) {
      EXPECT_STREQ(error.what(), "Bitmap image is not valid");
      setupRefusal = error.Reason();
    }

    if (c.reason == nullptr) {
      EXPECT_EQ(built.status, 0) << built.err;
      EXPECT_EQ(setupRefusal, "");
      EXPECT_EQ(Qmpack({"get", Path("Setup.000"), "Setup", c.key}).out,
                std::string(c.bitmap.begin(), c.bitmap.end()));
      continue;
    }
    EXPECT_EQ(built.status, 1) << built.err;
    const std::string line = built.err.substr(0, built.err.find('\n'));
    EXPECT_EQ(line.rfind("qmpack: --set "s + c.key + ": " + c.key + " \"", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    ASSERT_NE(setupRefusal, "") << "the setup shows what build refuses";
    EXPECT_NE(line.find(setupRefusal), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(Path("Setup.000")));
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().string().find(".qmpack-part"), std::string::npos) << entry.path();
    }
  }
}

// qmpack with standard error on a terminal of its own (standard output into a file); what the
// terminal showed.
Outcome QmpackOnATerminal(const std::vector<std::string>& args, const std::string& out) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDOUT_FILENO);
    std::vector<char*> argv;
    std::string program = QM_QMPACK_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), shown};
}

// Packing a large folder, getting a large record and embedding a large package draw a progress
// line when standard error is a terminal, and nothing at all into a file or a pipe.
TEST_F(QmpackTest, LongWorkShowsAProgressLineOnATerminalOnly) {
  WriteFile(Path("Setup.ini"), "[Setup]\nAppName = Q\nMailProg = Outlook\nFiles = product\n"s);
  fs::create_directories(folder_ / "product");
  std::mt19937 random(3);
  for (int i = 0; i < 3; ++i) {
    std::string bytes(3'500'000, '\0');  // stored as it is: the record is as large
    for (char& c : bytes) c = static_cast<char>(random());
    WriteFile(Path("product/part" + std::to_string(i) + ".bin"), bytes);
  }
  WriteFile(Path("stub.exe"),
            pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, Bytes(40, 0x33)}}));
  struct Case {
    std::vector<std::string> args;
    std::string line;  // how the progress line starts
    std::string last;  // what its last drawing tells
  } cases[] = {
      // Quiet: the summary would tell another time each run. The files are measured as they
      // are packed, so the line shows the bytes done alone, from the first 8 MB on.
      {{"build", Path("Setup.ini"), "-q", "-o", Path("Setup.000")},
       "\rqmpack: packing the files: 2/3 files, 8.",
       "qmpack: packing the files: 3/3 files, 10.5 MB, "},
      {{"get", Path("Setup.000"), "Setup", "Application", Path("app.zip")},
       "\rqmpack: writing " + Path("app.zip") + ": 0.0/",
       ""},
      {{"get", Path("Setup.000"), "Setup", "Application"},
       "\rqmpack: writing Application: 0.0/",
       ""},
      {{"embed", Path("stub.exe"), Path("Setup.000"), "-o", Path("Setup.exe")},
       "\rqmpack: writing " + Path("Setup.exe") + ": 0.0/",
       ""},
      // Packing, then the program written with the package copied in.
      {{"build", Path("Setup.ini"), "-q", "--stub", Path("stub.exe"), "-o", Path("Setup.exe")},
       "\rqmpack: packing the files: ",
       "qmpack: writing " + Path("Setup.exe") + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome shown = QmpackOnATerminal(c.args, Path("stdout.bin"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err.rfind(c.line, 0), 0u) << shown.err;
    if (!c.last.empty()) {
      const std::size_t lastDrawing = shown.err.rfind('\r', shown.err.size() - 3);
      ASSERT_NE(lastDrawing, std::string::npos) << shown.err;
      EXPECT_EQ(shown.err.find(c.last, lastDrawing), lastDrawing + 1) << shown.err;
      // The figures after it: with a total, the last drawing has reached it ("11.0/11.0").
      const std::size_t from = lastDrawing + 1 + c.last.size();
      const std::string figures = shown.err.substr(from, shown.err.find(" MB", from) - from);
      const std::size_t slash = figures.find('/');
      if (slash != std::string::npos) {
        EXPECT_EQ(figures.substr(0, slash), figures.substr(slash + 1)) << figures;
      }
    }
    // Ended with a line break (the terminal shows it as CR LF), the rate in it.
    ASSERT_GT(shown.err.size(), 2u);
    EXPECT_EQ(shown.err.substr(shown.err.size() - 2), "\r\n") << shown.err;
    EXPECT_NE(shown.err.find(" MB/s"), std::string::npos) << shown.err;
    const Outcome logged = Qmpack(c.args);
    EXPECT_EQ(logged.status, 0);
    EXPECT_EQ(logged.err, "");
    EXPECT_EQ(logged.out, shown.out);
  }
}

// check prints a line for each finding and a count; its status says whether the setup would
// fail or skip something.
TEST_F(QmpackTest, CheckReportsALinePerFindingAndFailsOnAProblem) {
  WriteFile(Path("Setup.ini"),
            "[Setup]\nAppName = Velko Q\nMailProg = Outlook\nFiles = product\n"
            "License = licence.rtf\n"s);
  WriteFile(Path("licence.rtf"), "{\\rtf1 licence}"s);
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/ReadMe.txt"), "read me"s);
  ASSERT_EQ(Qmpack({"build", Path("Setup.ini"), "-o", Path("Setup.000")}).status, 0);
  const Outcome sound = Qmpack({"check", Path("Setup.000")});
  EXPECT_EQ(sound.status, 0) << sound.err;
  const std::string package = Path("Setup.000") +
                              ": note: it is a package (a Setup.000 container, what qmpack build "
                              "writes without --stub), not a program; qmpack build --stub or "
                              "qmpack embed puts it into the setup program.\n";
  const std::string group =
      Path("Setup.000") +
      ": note: the program group Velko\\Quillmark gets a link for each file "
      "a user may open: License (License.Rtf), ReadMe (ReadMe.txt), Uninstall "
      "(Uninstall.Exe); none for Uninstall.000.\n";
  EXPECT_EQ(sound.out, package + group + Path("Setup.000") +
                           ": nothing found that the setup would fail on or skip.\n");
  EXPECT_EQ(sound.err, "");

  ASSERT_EQ(Qmpack({"delete", Path("Setup.000"), "Setup", "MailProg"}).status, 0);
  ASSERT_EQ(Qmpack({"delete", Path("Setup.000"), "Setup", "License"}).status, 0);
  const Outcome faulty = Qmpack({"check", Path("Setup.000")});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(faulty.out, package + Path("Setup.000") +
                            ": problem: Setup/MailProg is missing: the setup "
                            "would serve neither mail program.\n" +
                            group + Path("Setup.000") +
                            ": warning: Setup/License is missing: the licence "
                            "page would show no text.\n" +
                            Path("Setup.000") + ": 1 problem, 1 warning.\n");

  EXPECT_EQ(Qmpack({"check"}).status, 2);
  const Outcome missing = Qmpack({"check", Path("none.exe")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qmpack: " + Path("none.exe") + ": no such file\n");
}

// The workers share the deflating and nothing else: one, eight and one per core (the default)
// give the same package, and two runs give the same Setup.exe.
TEST_F(QmpackTest, BuildGivesTheSameBytesForAnyNumberOfJobs) {
  WriteFile(Path("Setup.ini"), "[Setup]\nAppName = Q\nMailProg = Outlook\nFiles = product\n"s);
  fs::create_directories(folder_ / "product");
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i % 1000) + "\n";
  for (int i = 0; i < 12; ++i) WriteFile(Path("product/f" + std::to_string(i) + ".txt"), text);
  WriteFile(Path("product/big.txt"), text + text + text + text);
  WriteFile(Path("stub.exe"),
            pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, Bytes(40, 0x33)}}));
  std::vector<std::string> packages;
  for (const std::vector<std::string>& jobs :
       std::vector<std::vector<std::string>>{{"--jobs", "1"}, {"--jobs", "8"}, {}}) {
    std::vector<std::string> args = {"build", Path("Setup.ini"), "-o", Path("Setup.000")};
    args.insert(args.end(), jobs.begin(), jobs.end());
    const Outcome built = Qmpack(args);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");  // no progress line into a file
    packages.push_back(ReadFile(Path("Setup.000")));
  }
  EXPECT_EQ(packages[1], packages[0]);
  EXPECT_EQ(packages[2], packages[0]);
  EXPECT_GT(packages[0].size(), 1000u);

  std::vector<std::string> setups;
  for (const char* output : {"One.exe", "Two.exe"}) {
    ASSERT_EQ(
        Qmpack({"build", Path("Setup.ini"), "--stub", Path("stub.exe"), "-o", Path(output)}).status,
        0);
    setups.push_back(ReadFile(Path(output)));
  }
  EXPECT_EQ(setups[1], setups[0]);
}

TEST_F(QmpackTest, AnOptionsValueSpelledLikeHelpIsTakenAsItsValue) {
  for (const char* option : {"-o", "--set", "--jobs", "--level"}) {
    SCOPED_TRACE(option);
    const Outcome run = Qmpack({"build", "Setup.ini", option, "-h"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out.find("Usage: qmpack build"), std::string::npos) << run.out;
  }
}

TEST_F(QmpackTest, HelpListsEveryCommandAndTheExitStatusAndSucceeds) {
  const char* const commands[] = {"list", "get", "put", "delete", "build", "embed", "check"};
  for (const char* form : {"--help", "-h", "help"}) {
    const Outcome help = Qmpack({form});
    EXPECT_EQ(help.status, 0) << form;
    for (const char* command : commands) {
      EXPECT_NE(help.out.find("\n  qmpack "s + command + " "), std::string::npos) << command;
    }
    EXPECT_NE(help.out.find("Exit status: 0 done, 1 failed"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("2 the command line\nis wrong"), std::string::npos) << help.out;
  }
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const Outcome help = Qmpack({"help", command});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: qmpack "s + command + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 done"), std::string::npos) << help.out;
    EXPECT_GT(std::count(help.out.begin(), help.out.end(), '\n'), 4);
    EXPECT_EQ(Qmpack({command, "--help"}).out, help.out);
  }
  const Outcome version = Qmpack({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("qmpack [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{"help", "frobnicate"}, {"help", "get", "put"}}) {
    const Outcome run = Qmpack(wrong);
    EXPECT_EQ(run.status, 2) << wrong[1];
    EXPECT_EQ(run.err.rfind("qmpack: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

// build's help names every key a manifest may hold, and its example manifest builds.
TEST_F(QmpackTest, BuildHelpListsEveryManifestKeyAndItsExampleBuilds) {
  const Outcome help = Qmpack({"help", "build"});
  ASSERT_EQ(help.status, 0);
  for (const char* key : {"AppName", "MailProg", "Version", "Comments", "Support", "License",
                          "Icon", "OELogo", "Files", "Archive", "Uninstaller", "Level"}) {
    EXPECT_NE(help.out.find("\n  "s + key + " "), std::string::npos) << key;
  }
  for (const char* option :
       {"-o OUTPUT", "--stub [STUB]", "--set KEY=VALUE", "--jobs N", "--level N"}) {
    EXPECT_NE(help.out.find("\n  "s + option + " "), std::string::npos) << option;
  }
  // The example: the indented lines after its heading, up to the next blank line.
  const std::size_t heading = help.out.find("Example manifest");
  ASSERT_NE(heading, std::string::npos) << help.out;
  std::string manifest;
  for (std::size_t at = help.out.find('\n', heading) + 1; help.out.compare(at, 2, "  ") == 0;) {
    const std::size_t end = help.out.find('\n', at);
    manifest += help.out.substr(at + 2, end - at - 2) + "\n";
    at = end + 1;
  }
  for (const char* key : {"AppName", "MailProg", "Version", "Comments", "Support", "License",
                          "Icon", "OELogo", "Files"}) {
    EXPECT_NE(manifest.find("\n"s + key + " = "), std::string::npos) << key << "\n" << manifest;
  }
  WriteFile(Path("Setup.ini"), manifest);
  WriteFile(Path("License.rtf"), "{\\rtf1\\ansi The licence.}"s);
  WriteFile(Path("Icon.bmp"), test::MakeBitmap(32, 32));
  WriteFile(Path("OELogo.bmp"), test::MakeBitmap(48, 48));
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/ReadMe.txt"), "read me"s);
  WriteFile(Path("product/Quillmark.Exe"), "MZ the program"s);
  const Outcome built = Qmpack({"build", Path("Setup.ini"), "-o", Path("Setup.000")});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
}

// What a new vendor meets from the README alone, each mistake with what qmpack answers: the
// stream, the message (exact where it is one line of its own, else a part) and the status. Run
// in the vendor's folder with relative names, as a vendor types them.
TEST_F(QmpackTest, EveryVendorMistakeIsAnsweredWithItsMessageAndStatus) {
  const auto manifest = [&](const std::string& lines) {
    WriteFile(Path("Setup.ini"), "[Setup]\n" + lines);
  };
  const auto product = [&](const std::vector<std::string>& names) {
    fs::remove_all(folder_ / "product");
    fs::create_directories(folder_ / "product");
    for (const std::string& name : names) {
      fs::create_directories((folder_ / "product" / name).parent_path());
      WriteFile(Path("product/" + name), "the file " + name);
    }
  };
  const std::string helper = "AppName = Acme Mail Helper\nMailProg = OutlookExpress\n";
  const std::string plain =
      "AppName = Velko Quillmark\nMailProg = OutlookExpress\nFiles = product\n";
  WriteFile(Path("stub.exe"),
            pefile::test::BuildProgramWithResources({{3, {}, 1, {}, 1033, Bytes(40, 0x33)}}));
  WriteFile(Path("icon.bmp"), test::MakeBitmap(32, 32));
  fs::create_directories(folder_ / "a-folder");
  enum Stream { Out, Err };
  struct Row {
    const char* mistake;
    std::function<void()> prepare;
    std::vector<std::string> args;
    int status;
    Stream stream;
    std::string text;
    bool exact;  // the whole stream, else a part of it
    std::string environment = "";
  };
  const std::string wrongUsage =
      "Usage: qmpack build MANIFEST [--stub [STUB]] -o OUTPUT [--set "
      "KEY=VALUE ...] [--jobs N] [--level N] [-q|-v]\n\"qmpack help build\" tells "
      "what it does and lists its options.\n";
  const std::vector<Row> rows = {
      {"1. the program is not ShortAppName.Exe",
       [&] {
         manifest(helper + "Files = product\nUninstaller = no\n");
         product({"MailHelper.exe", "ReadMe.txt"});
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:2: the setup installs, links and starts the program \"Acme Mail "
       "Helper.Exe\" (AppName without its first \"Velko \", and \".Exe\"), but \"./product\" holds "
       "no such file (its programs: MailHelper.exe); name the program so, or change AppName.\n",
       true},
      {"1. check of such a package",
       [&] {
         manifest(
             "AppName = Acme Mail Helper\nMailProg = Outlook\nFiles = product\n"
             "Uninstaller = no\n");
         product({"MailHelper.exe"});
         ASSERT_EQ(Qmpack({"build", "Setup.ini", "-q", "-o", "Setup.000"}, QM_QMPACK_PATH,
                          folder_.string())
                       .status,
                   0);
         ASSERT_EQ(Qmpack({"put", "Setup.000", "Setup", "MailProg", "--text",
                           "Microsoft\u00ae Outlook Express"},
                          QM_QMPACK_PATH, folder_.string())
                       .status,
                   0);
       },
       {"check", "Setup.000"},
       1,
       Out,
       "Setup.000: problem: Setup/Application holds no Acme Mail Helper.Exe (AppName without its "
       "first \"Velko \", and \".Exe\"): the setup's shortcuts, its auto-start value, the entry's "
       "icon and Finish would all name a program that is not there.\n",
       false},
      {"2. the output is the manifest",
       [&] {
         manifest(plain + "Uninstaller = no\n");
         product({"Quillmark.Exe"});
       },
       {"build", "Setup.ini", "--stub", "stub.exe", "-o", "Setup.ini"},
       1,
       Err,
       "qmpack: Setup.ini: the output would replace the manifest, an input of this build; write "
       "it elsewhere.\n",
       true},
      {"2. the output lies inside the Files folder",
       [] {},
       {"build", "Setup.ini", "-o", "product/Setup.000"},
       1,
       Err,
       "qmpack: product/Setup.000: the output lies inside the Files folder \"./product\", whose "
       "files the next build would pack; write it elsewhere.\n",
       true},
      {"3. a package named .exe",
       [] {},
       {"build", "Setup.ini", "-q", "-o", "NoStub.exe"},
       0,
       Err,
       "qmpack: warning: NoStub.exe: without --stub the output is a package (a Setup.000 "
       "container), not a program Windows can start; add --stub to make the setup program.\n",
       true},
      {"3. check of a package named .exe",
       [] {},
       {"check", "NoStub.exe"},
       1,
       Out,
       "NoStub.exe: problem: it is a package (a Setup.000 container, what qmpack build writes "
       "without --stub), not a program: Windows cannot start it; make the setup program with "
       "qmpack build --stub or qmpack embed.\n",
       false},
      {"5. a manifest in UTF-16",
       [&] {
         std::string utf16 = "\xFF\xFE";
         for (const char c : "[Setup]\r\nAppName = Q\r\n"s) utf16 += std::string{c, '\0'};
         WriteFile(Path("Setup.ini"), utf16);
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:1: the manifest is in UTF-16 (it starts with the bytes 0xFF 0xFE); save "
       "the manifest as UTF-8.\n",
       true},
      {"5. a manifest in UTF-16 without its mark",
       [&] {
         std::string utf16;
         for (const char c : "[Setup]\n"s) utf16 += std::string{c, '\0'};
         WriteFile(Path("Setup.ini"), utf16);
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:1: the byte 0x00 at column 2 is no text: the manifest looks like UTF-16; "
       "save the manifest as UTF-8.\n",
       true},
      {"5. a manifest in Latin-1",
       [&] {
         WriteFile(Path("Setup.ini"),
                   "[Setup]\nAppName = Velko \xC9"
                   "crit\n"s);
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:2: the byte 0xC9 at column 17 is not UTF-8 (a manifest in Windows-1252 "
       "or Latin-1 has such bytes); save the manifest as UTF-8.\n",
       true},
      {"5. a character Windows-1252 cannot write",
       [&] { manifest("Comments = \u4e2d\nAppName = Q\nMailProg = Outlook\nFiles = product\n"); },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:2: Comments: the character U+4E2D '\u4e2d' has no Windows-1252 form, so "
       "the setup cannot show it.\n",
       true},
      {"6. five bad names in one run",
       [&] {
         manifest(plain);
         product({"Quillmark.Exe", "CON.txt", "a:b.txt", "dot.", "x<y", "sub/AUX"});
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:4: 5 files cannot be packed:\n"
       "  \"./product/CON.txt\": the setup cannot install this file: \"CON.txt\" is a reserved "
       "device name.\n"
       "  \"./product/a:b.txt\": the setup cannot install this file: it holds the character :.\n"
       "  \"./product/dot.\": the setup cannot install this file: a name ends in a dot or a "
       "space.\n"
       "  \"./product/sub/AUX\": the setup cannot install this file: \"AUX\" is a reserved "
       "device name.\n"
       "  \"./product/x<y\": the setup cannot install this file: it holds the character <.\n",
       true},
      {"6. a link out of the Files folder",
       [&] {
         product({"Quillmark.Exe", "ReadMe.txt"});
         fs::create_symlink("/etc/passwd", folder_ / "product" / "passwd");
         fs::create_symlink("ReadMe.txt", folder_ / "product" / "Read.txt");  // inside: packed
       },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:4: \"./product/passwd\" is a link to \"/etc/passwd\", outside the "
       "folder; copy the file in instead.\n",
       true},
      {"6. an empty Files folder",
       [&] { product({}); },
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: Setup.ini:4: \"./product\" holds no files: the setup would install nothing of the "
       "product.\n",
       true},
      {"6. check tells the flattening, the group links and the transparent colour",
       [&] {
         manifest(plain + "Icon = icon.bmp\n");
         product({"Quillmark.Exe", "docs/Guide.chm"});
         ASSERT_EQ(Qmpack({"build", "Setup.ini", "-q", "-o", "Setup.000"}, QM_QMPACK_PATH,
                          folder_.string())
                       .status,
                   0);
       },
       {"check", "Setup.000"},
       0,
       Out,
       "Setup.000: note: Setup/Application: the setup makes no folders; it installs every file "
       "into the destination folder by its name alone: \"docs/Guide.chm\" as Guide.chm.\n"
       "Setup.000: note: the program group Velko\\Quillmark gets a link for each file a user may "
       "open: Guide (Guide.chm), License (License.Rtf), Quillmark (Quillmark.Exe), Uninstall "
       "(Uninstall.Exe); none for Uninstall.000.\n"
       "Setup.000: warning: Setup/License is missing: the licence page would show no text.\n"
       "Setup.000: note: Setup/Icon: the welcome page draws it transparently, leaving out every "
       "pixel of the colour of its bottom-left one, RGB(128, 128, 128).\n",
       false},
      {"8. build -h", [] {}, {"build", "-h"}, 0, Out, "Usage: qmpack build MANIFEST", false},
      {"8. help help",
       [] {},
       {"help", "help"},
       0,
       Out,
       "Usage: qmpack help [COMMAND]\n\nTells what COMMAND does and lists its options; without "
       "COMMAND, lists every command.\n",
       false},
      {"8. --output=X", [] {}, {"build", "Setup.ini", "-q", "--output=Eq.000"}, 0, Out, "", true},
      {"8. -oX", [] {}, {"build", "Setup.ini", "-q", "-oJoined.000"}, 0, Out, "", true},
      {"8. -v lists every file before the summary",
       [] {},
       {"build", "Setup.ini", "-v", "-o", "Setup.000"},
       0,
       Out,
       "  Quillmark.Exe, 22 bytes\n  docs/Guide.chm, 23 bytes, installed as Guide.chm\n  "
       "Uninstall.Exe, ",
       false},
      {"8. an unknown option shows build's usage alone",
       [] {},
       {"build", "Setup.ini", "--bogus", "-o", "Setup.000"},
       2,
       Err,
       "qmpack: unknown option --bogus.\n" + wrongUsage,
       true},
      {"8. a licence that is not Rich Text warns with the tool's name",
       [&] {
         manifest(plain + "License = licence.txt\n");
         WriteFile(Path("licence.txt"), "plain words"s);
       },
       {"build", "Setup.ini", "-q", "-o", "Setup.000"},
       0,
       Err,
       "qmpack: warning: Setup.ini:5: \"./licence.txt\" is not Rich Text; the setup shows it as "
       "plain text.\n",
       true},
      {"8. an output folder that does not exist",
       [] {},
       {"build", "Setup.ini", "--stub", "stub.exe", "-o", "/nonexist/dir/Setup.exe"},
       1,
       Err,
       "qmpack: /nonexist/dir/Setup.exe: the folder \"/nonexist/dir\" does not exist.\n",
       true},
      {"8. a folder as the output",
       [] {},
       {"build", "Setup.ini", "-o", "a-folder"},
       1,
       Err,
       "qmpack: a-folder: is a folder; -o names the file to write.\n",
       true},
      {"8. get into a folder that does not exist",
       [] {},
       {"get", "Setup.000", "Setup", "AppName", "no-such/out.bin"},
       1,
       Err,
       "qmpack: no-such/out.bin: the folder \"no-such\" does not exist.\n",
       true},
      {"8. get into a folder",
       [] {},
       {"get", "Setup.000", "Setup", "AppName", "a-folder"},
       1,
       Err,
       "qmpack: a-folder: is a folder, not a file to write.\n",
       true},
      {"8. a folder as the Icon",
       [] {},
       {"build", "Setup.ini", "-o", "Setup.000", "--set", "Icon=a-folder"},
       1,
       Err,
       "qmpack: --set Icon: Icon \"" + Path("a-folder") + "\" is a folder, not a file.\n",
       true},
      {"8. SOURCE_DATE_EPOCH that is no number",
       [] {},
       {"build", "Setup.ini", "-o", "Setup.000"},
       1,
       Err,
       "qmpack: SOURCE_DATE_EPOCH is not a number of seconds: abc\n",
       true,
       "SOURCE_DATE_EPOCH=abc "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mistake);
    row.prepare();
    environment_ = row.environment;
    const Outcome run = Qmpack(row.args, QM_QMPACK_PATH, folder_.string());
    environment_.clear();
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    const std::string& shown = row.stream == Out ? run.out : run.err;
    if (row.exact) {
      EXPECT_EQ(shown, row.text);
    } else {
      EXPECT_NE(shown.find(row.text), std::string::npos) << shown;
    }
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().string().find(".qmpack-part"), std::string::npos) << entry.path();
    }
  }
  // What the refused builds were to replace is as it was.
  EXPECT_EQ(ReadFile(Path("Setup.ini")).rfind("[Setup]\n", 0), 0u);
  EXPECT_FALSE(fs::exists(Path("product/Setup.000")));
}

// A build says in one line what it packed, unless told to be quiet.
TEST_F(QmpackTest, ABuildEndsWithASummaryLine) {
  WriteFile(Path("Setup.ini"), "[Setup]\nAppName = Q\nMailProg = Outlook\nFiles = product\n"s);
  fs::create_directories(folder_ / "product");
  WriteFile(Path("product/a.txt"), std::string(10000, 'a'));
  WriteFile(Path("product/b.txt"), "b"s);
  WriteFile(Path("QuillmarkUninstallStub.exe"),
            pefile::test::BuildProgramWithResources({{24, {}, 1, {}, 1033, BytesOf("<u/>")}}));
  fs::create_directories(folder_ / "tools");
  fs::copy_file(QM_QMPACK_PATH, Path("tools/qmpack"));
  fs::copy_file(Path("QuillmarkUninstallStub.exe"), Path("tools/QuillmarkUninstallStub.exe"));
  const Outcome built =
      Qmpack({"build", "Setup.ini", "-o", "Setup.000"}, Path("tools/qmpack"), folder_.string());
  ASSERT_EQ(built.status, 0) << built.err;
  std::smatch parts;
  ASSERT_TRUE(
      std::regex_match(built.out, parts,
                       std::regex("Setup\\.000: 3 files, ([0-9]+) bytes in, ([0-9]+) packed "
                                  "\\(([0-9]+\\.[0-9])%\\), ([0-9]+) bytes out, "
                                  "[0-9]+\\.[0-9]{2} s\\.\n")))
      << built.out;
  const std::uint64_t in = std::stoull(parts[1]);
  const std::uint64_t packed = std::stoull(parts[2]);
  // The sizes of the archive's files, as Info-ZIP adds them up: the two and the uninstaller.
  WriteFile(Path("app.zip"), Qmpack({"get", Path("Setup.000"), "Setup", "Application"}).out);
  ASSERT_EQ(
      std::system(("unzip -l " + Quote(Path("app.zip")) + " >" + Quote(Path("listing"))).c_str()),
      0);
  const std::string listing = ReadFile(Path("listing"));
  std::smatch total;
  ASSERT_TRUE(std::regex_search(listing, total, std::regex("\n *([0-9]+) +3 files\n"))) << listing;
  EXPECT_EQ(in, std::stoull(total[1]));
  EXPECT_EQ(packed, Qmpack({"get", Path("Setup.000"), "Setup", "Application"}).out.size());
  EXPECT_EQ(std::stoull(parts[4]), fs::file_size(Path("Setup.000")));
  char ratio[16];
  std::snprintf(ratio, sizeof ratio, "%.1f", 100.0 * static_cast<double>(packed) / in);
  EXPECT_EQ(parts[3], ratio);
}

}  // namespace
}  // namespace qm::testing