#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/GoSleep.h"
#include "platform/sim/SimSystem.h"

namespace qm::test {
namespace {

// A window whose messages arrive on the simulated clock: a wait ends at the next arrival or
// when its time is up, and the clock moves on by what was waited.
class ClockedPump : public MessagePump {
 public:
  explicit ClockedPump(platform::sim::SimSystem& system) : system_(system) {}

  std::vector<std::uint32_t> arrivals;  // ticks at which a message comes, in order
  std::vector<std::uint32_t> waits;     // what each wait asked for
  int handled = 0;
  int rounds = 0;

  void ProcessMessages() override {
    ++rounds;
    // Everything that has arrived by now is handled.
    while (next_ < arrivals.size() && Passed(arrivals[next_])) {
      ++handled;
      ++next_;
    }
  }
  void WaitForMessages(std::uint32_t ms) override {
    waits.push_back(ms);
    const std::uint32_t now = system_.TickCount();
    std::uint32_t step = ms;
    if (next_ < arrivals.size() && arrivals[next_] - now < ms) step = arrivals[next_] - now;
    system_.AdvanceTicks(step);
  }
  bool Terminated() const override { return false; }

 private:
  // Reached, on a clock that wraps: less than half the range behind the current tick.
  bool Passed(std::uint32_t tick) const { return system_.TickCount() - tick < 0x80000000u; }
  platform::sim::SimSystem& system_;
  std::size_t next_ = 0;
};

class GoSleepTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  GoSleepTest() {
    system.SetTickStep(0);  // only the waits move the clock
    system.SetTickCount(GetParam());
  }
  platform::sim::SimSystem system;
  ClockedPump pump{system};
};

TEST_P(GoSleepTest, SleepsOnceForTheWholeWaitAndEndsJustPastIt) {
  const std::uint32_t start = GetParam();
  GoSleep(system, pump, 3000);
  EXPECT_EQ(system.TickCount() - start, 3001u);
  EXPECT_EQ(pump.waits, std::vector<std::uint32_t>{3001});
  EXPECT_EQ(pump.rounds, 1);
}

TEST_P(GoSleepTest, MessagesAreHandledAsTheyComeAndEachWaitAsksForWhatIsLeft) {
  const std::uint32_t start = GetParam();
  pump.arrivals = {start + 500, start + 2900};
  GoSleep(system, pump, 3000);
  EXPECT_EQ(system.TickCount() - start, 3001u);
  EXPECT_EQ(pump.handled, 2);
  EXPECT_EQ(pump.waits, (std::vector<std::uint32_t>{3001, 2501, 101}));
}

TEST_P(GoSleepTest, ZeroWaitsForTheTickCountToMoveOn) {
  const std::uint32_t start = GetParam();
  GoSleep(system, pump, 0);
  EXPECT_EQ(system.TickCount() - start, 1u);
  EXPECT_EQ(pump.rounds, 1);
}

// The start of the wait on either side of the tick count's wrap-around, and on it.
INSTANTIATE_TEST_SUITE_P(Common, GoSleepTest,
                         ::testing::Values(1000u, 0xFFFFFFFFu - 1000u, 0xFFFFFFFFu,
                                           0xFFFFFFFFu - 2999u));

TEST(GoSleep, ClockThatMovesByItselfStillEndsJustPastTheWait) {
  // Each reading of the tick count moves it on, as a real clock moves between two readings.
  platform::sim::SimSystem system;
  system.SetTickCount(0xFFFFFF00u);
  system.SetTickStep(7);
  ClockedPump pump{system};
  const std::uint32_t start = system.TickCount();
  GoSleep(system, pump, 3000);
  const std::uint32_t elapsed = system.TickCount() - start;
  EXPECT_GT(elapsed, 3000u);
  EXPECT_LT(elapsed, 3030u);
}

}  // namespace
}  // namespace qm::test
