#include "tools/qmpack/ProgressLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qm::qmpack {
namespace {

// A terminal that keeps what is drawn on it.
class Terminal {
 public:
  Terminal() : file_(std::tmpfile(), std::fclose) {}
  std::FILE* get() const { return file_.get(); }
  std::string Drawn() const {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string text;
    for (int c; (c = std::fgetc(file_.get())) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

constexpr std::uint64_t kLarge = ProgressLine::kLargeInput;

TEST(ProgressLine, DrawsEntriesBytesAndRateInPlaceAndEndsTheLine) {
  Terminal terminal;
  double now = 100;
  {
    ProgressLine line(terminal.get(), "packing the files", 3, 20'000'000, [&] { return now; });
    now += 0.1;
    line.Update(1, 1'000'000);  // too soon to draw again
    now += 0.4;
    line.Update(2, 12'500'000);
    now += 0.5;
    line.Update(3, 20'000'000);  // 0.5 s after the last drawing
    line.Finish();
  }
  EXPECT_EQ(terminal.Drawn(),
            "\rqmpack: packing the files: 0/3 files, 0.0/20.0 MB"
            "\rqmpack: packing the files: 2/3 files, 12.5/20.0 MB, 25.0 MB/s"
            "\rqmpack: packing the files: 3/3 files, 20.0/20.0 MB, 20.0 MB/s"
            "\rqmpack: packing the files: 3/3 files, 20.0/20.0 MB, 20.0 MB/s\n");
}

TEST(ProgressLine, BlanksWhatALongerLineLeft) {
  Terminal terminal;
  double now = 0;
  ProgressLine line(terminal.get(), "writing x", 0, 200'000'000, [&] { return now; });
  now = 1;
  line.Update(0, 150'000'000);  // "150.0/200.0 MB, 150.0 MB/s"
  now = 100;
  line.Update(0, 160'000'000);  // "160.0/200.0 MB, 1.6 MB/s": shorter
  const std::string drawn = terminal.Drawn();
  EXPECT_NE(drawn.find("\rqmpack: writing x: 160.0/200.0 MB, 1.6 MB/s  "), std::string::npos)
      << drawn;
}

TEST(ProgressLine, DrawsNothingForASmallInputOrWithoutATerminal) {
  Terminal terminal;
  {
    ProgressLine small(terminal.get(), "packing the files", 2, kLarge - 1);
    small.Update(2, kLarge - 1);
    small.Finish();
    ProgressLine nowhere(nullptr, "packing the files", 2, kLarge * 10);
    nowhere.Update(1, kLarge);
    nowhere.Finish();
  }
  EXPECT_EQ(terminal.Drawn(), "");
}

// Files measured as they are packed: the line shows no byte total, and only once the bytes done
// make a large input; a small input shows nothing at all.
TEST(ProgressLine, WithoutATotalDrawsOnceTheBytesDoneMakeALargeInput) {
  Terminal terminal;
  double now = 0;
  {
    ProgressLine line(terminal.get(), "packing the files", 4, ProgressLine::kUnknownTotal,
                      [&] { return now; });
    now = 1;
    line.Update(1, kLarge - 1);
    now = 2;
    line.Update(3, 10'000'000);
    now = 2.1;
    line.Update(4, 12'000'000);  // too soon to draw again
    line.Finish();
    ProgressLine small(terminal.get(), "packing the files", 2, ProgressLine::kUnknownTotal);
    small.Update(2, kLarge - 1);
    small.Finish();
  }
  EXPECT_EQ(terminal.Drawn(),
            "\rqmpack: packing the files: 3/4 files, 10.0 MB, 5.0 MB/s"
            "\rqmpack: packing the files: 4/4 files, 12.0 MB, 5.7 MB/s\n");
}

// A line cut short by an error is ended, so the error's message starts a line of its own.
TEST(ProgressLine, ALineLeftUnfinishedIsEndedWithItsLastFigures) {
  Terminal terminal;
  double now = 0;
  {
    ProgressLine line(terminal.get(), "writing Setup.exe", 0, kLarge, [&] { return now; });
    now = 1;
    platform::MemoryStream sink;
    ProgressStream counted(sink, line);
    const std::string bytes(4'000'000, 'x');
    counted.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(sink.Bytes().size(), bytes.size());
  }
  EXPECT_EQ(terminal.Drawn(),
            "\rqmpack: writing Setup.exe: 0.0/8.4 MB"
            "\rqmpack: writing Setup.exe: 4.0/8.4 MB, 4.0 MB/s\n");
}

}  // namespace
}  // namespace qm::qmpack
