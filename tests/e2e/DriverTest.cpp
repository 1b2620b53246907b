// The driver against a stand-in window whose reactions show in its "Log" label, so each command
// is checked by what the program saw, not by what the driver says it did.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/Driver.h"
#include "tests/wine/WinePrefix.h"

namespace qm::e2e {
namespace {

using namespace std::chrono_literals;

class DriverTest : public ::testing::Test {
 protected:
  winetest::WineProcess StartFixture(const std::vector<std::string>& args = {}) {
    return prefix.Start(fixture, args);
  }

  winetest::WinePrefix prefix{winetest::WindowsVersion::Default, "driver"};
  Driver driver{prefix};
  std::string fixture =
      prefix.CopyIn(winetest::Win32Program("QmDriverFixture.exe"), "C:\\qm\\Fixture.exe");
};

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  }
  return value;
}

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

TEST_F(DriverTest, ReadsPressesTypesAndPostsKeys) {
  winetest::WineProcess program = StartFixture();
  DriverScript script;
  script.Add({"wait-window"});
  const auto next = script.Add({"read", "NextPB"});
  const auto off = script.Add({"read", "OffPB"});
  const auto hidden = script.Add({"read", "Hidden"});
  const auto radio = script.Add({"read", "lAccept"});
  script.Add({"press", "NextPB"});
  const auto afterPress = script.Add({"read", "Log"});
  script.Add({"press", "lAccept"});
  const auto radioAfter = script.Add({"read", "lAccept"});
  // A handler that sleeps: the read after the press must see its end.
  script.Add({"press", "SlowPB"});
  const auto afterSlow = script.Add({"read", "Log"});
  script.Add({"type", "fPath", "caf\xE9 \"q\" C:\\x"});
  const auto afterType = script.Add({"read", "Log"});
  const auto typed = script.Add({"read", "fPath"});
  script.Add({"key", "window", "enter"});
  const auto afterEnter = script.Add({"read", "Log"});
  script.Add({"close"});
  script.Add({"wait-gone"});
  const DriverRun run = driver.Run(script);

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.steps[next]["text"], "Next >>");
  EXPECT_EQ(run.steps[next]["enabled"], "1");
  EXPECT_EQ(run.steps[next]["visible"], "1");
  EXPECT_EQ(run.steps[next]["default"], "1");
  EXPECT_EQ(run.steps[off]["enabled"], "0");
  EXPECT_EQ(run.steps[off]["default"], "0");
  EXPECT_EQ(run.steps[hidden]["visible"], "0");
  EXPECT_EQ(run.steps[radio]["checked"], "0");
  EXPECT_EQ(run.steps[afterPress]["text"], "next 1");
  EXPECT_EQ(run.steps[radioAfter]["checked"], "1");
  EXPECT_EQ(run.steps[afterSlow]["text"], "slow done");
  EXPECT_EQ(run.steps[afterType]["text"], "changed to [caf\xE9 \"q\" C:\\x]");
  EXPECT_EQ(run.steps[typed]["text"], "caf\xE9 \"q\" C:\\x");
  EXPECT_EQ(run.steps[afterEnter]["text"], "next 2");
  EXPECT_EQ(program.Wait(10s).exitCode, 0);
}

TEST_F(DriverTest, ReadsAndAnswersMessageBoxes) {
  winetest::WineProcess program = StartFixture();
  DriverScript script;
  script.Add({"wait-window"});
  script.Add({"wait-process", "fixture.exe"});
  const auto before = script.Add({"count-windows", "#32770"});
  script.Add({"press", "ExitPB"});
  const auto box = script.Add({"wait-box"});
  const auto during = script.Add({"count-windows", "#32770"});
  script.Add({"answer-box", "no"});
  script.Add({"wait-no-box", "1000"});
  const auto afterNo = script.Add({"read", "Log"});
  script.Add({"press", "ExitPB"});
  script.Add({"answer-box", "yes"});
  script.Add({"wait-gone"});
  const DriverRun run = driver.Run(script);

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.steps[before]["count"], "0");
  EXPECT_EQ(run.steps[during]["count"], "1");
  EXPECT_EQ(run.steps[box]["title"], "Confirm");
  EXPECT_EQ(run.steps[box]["text"], "Are You Sure You Want To Exit Setup ?");
  EXPECT_EQ(run.steps[box]["buttons"], "Yes,No");
  EXPECT_EQ(run.steps[afterNo]["text"], "stayed");
  EXPECT_EQ(program.Wait(10s).exitCode, 0);
}

TEST_F(DriverTest, FindsTheBoxOfAProgramWithoutAWindow) {
  winetest::WineProcess program = StartFixture({"box"});
  DriverScript script;
  const auto box = script.Add({"wait-box"});
  script.Add({"answer-box", "ok"});
  const DriverRun run = driver.Run(script);

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.steps[box]["title"], "Error");
  EXPECT_EQ(run.steps[box]["text"], "Refused.\r\nSecond line \xAE");
  EXPECT_EQ(run.steps[box]["buttons"], "OK");
  EXPECT_EQ(program.Wait(10s).exitCode, 3);
}

TEST_F(DriverTest, AnswersTheFolderBrowser) {
  winetest::WineProcess program = StartFixture();
  DriverScript script;
  script.Add({"wait-window"});
  script.Add({"press", "PathPB"});
  script.Add({"cancel-browse"});
  const auto cancelled = script.Add({"read", "Log"});
  const auto unchanged = script.Add({"read", "fPath"});
  script.Add({"press", "PathPB"});
  script.Add({"browse", "C:\\windows\\system32"});
  const auto chosen = script.Add({"read", "fPath"});
  script.Add({"close"});
  const DriverRun run = driver.Run(script);

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.steps[cancelled]["text"], "browse cancelled");
  EXPECT_EQ(run.steps[unchanged]["text"], "C:\\Program Files\\Velko\\Quillmark");
  EXPECT_EQ(run.steps[chosen]["text"], "C:\\windows\\system32");
  EXPECT_EQ(program.Wait(10s).exitCode, 0);
}

TEST_F(DriverTest, ScreenshotsHoldTheWindow) {
  winetest::WineProcess program = StartFixture();
  DriverScript script;
  script.Add({"wait-window"});
  script.Add({"screenshot", "C:\\qm\\window.png"});
  script.Add({"screenshot", "C:\\qm\\window.bmp"});
  script.Add({"close"});
  const DriverRun run = driver.Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  program.Wait(10s);

  // The stand-in window is 400 x 160 pixels on the screen.
  const std::string png = prefix.ReadFile("C:\\qm\\window.png");
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian32(png, 16), 400u);
  EXPECT_EQ(BigEndian32(png, 20), 160u);

  const std::string bmp = prefix.ReadFile("C:\\qm\\window.bmp");
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(LittleEndian32(bmp, 18), 400u);
  EXPECT_EQ(LittleEndian32(bmp, 22), 160u);
  ASSERT_EQ(bmp.size(), 54u + 400u * 3u * 160u);
  // Real content, not a blank capture: the buttons' text and edges differ from the face colour.
  const std::string pixels = bmp.substr(54);
  EXPECT_NE(pixels.find_first_not_of(pixels[0]), std::string::npos);
}

TEST_F(DriverTest, FailuresAreReportedWithTheirReason) {
  struct Case {
    std::vector<std::string> command;
    int exitCode;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"wait-window", "TMainForm", "300"}, 1, "no window of class TMainForm within 300 ms"},
      {{"wait-box", "300"}, 1, "no message box within 300 ms"},
      {{"wait-process", "Nothing.exe", "300"}, 1, "no process Nothing.exe within 300 ms"},
      {{"frobnicate"}, 2, "unknown command: frobnicate"},
      {{"read"}, 2, "wrong number of words for read"},
      {{"key", "window", "space"}, 2, "unknown key: space"},
  };
  for (const Case& c : cases) {
    DriverScript script;
    script.Add(c.command);
    const DriverRun run = driver.Run(script);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.command[0] << "\n" << run.output;
    EXPECT_EQ(run.error, c.error) << c.command[0];
  }

  winetest::WineProcess program = StartFixture();
  DriverScript script;
  script.Add({"wait-window"});
  script.Add({"read", "NoSuchControl"});
  script.Add({"read", "NextPB"});  // never reached
  const DriverRun run = driver.Run(script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.error, "no control named NoSuchControl");
  EXPECT_EQ(run.steps.size(), 2u);
  DriverScript close;
  close.Add({"close"});
  driver.Run(close);
  program.Wait(10s);
}

}  // namespace
}  // namespace qm::e2e
