// CPU time of Setup.exe under Wine during the Setup Progress page's 6 s animation, against the
// same ten steps waited with the literal polling loop (QmPollingAnimation.exe), in the same run.
// Each program runs in a prefix of its own; its CPU time is read from the kernel's accounting of
// its process over the same stretch of wall time inside the animation. Target: the setup uses
// at most 3 % of that wall time (median of the rounds). With QM_BENCH_SMOKE=1 the figures are
// printed without the target.
//   AnimationCpu [ROUNDS]     (needs the Wine template prefix; each prefix has its own display)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/animation/WineProcessCpu.h"
#include "tests/e2e/Driver.h"
#include "tests/e2e/Wizard.h"
#include "tests/wine/WinePrefix.h"

namespace {

using namespace std::chrono_literals;
using qm::e2e::Driver;
using qm::e2e::DriverScript;
using qm::winetest::WinePrefix;

// The driver returns a little after the press that starts the animation, and the animation's
// last step ends 6 s after it: this stretch lies inside it with room to spare at both ends.
constexpr auto kMeasured = 4s;

struct Share {
  double cpu = 0;   // seconds
  double wall = 0;  // seconds
  double Percent() const { return 100.0 * cpu / wall; }
};

Share Measure(WinePrefix& prefix, const char* exe) {
  const auto pid = qm::bench::FindWineProcess(prefix.Root(), exe);
  if (!pid) throw std::runtime_error(std::string(exe) + " is not running");
  const auto cpu0 = qm::bench::CpuSeconds(*pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kMeasured);
  const auto cpu1 = qm::bench::CpuSeconds(*pid);
  const auto t1 = std::chrono::steady_clock::now();
  if (!cpu0 || !cpu1) throw std::runtime_error(std::string(exe) + " ended while measured");
  return {*cpu1 - *cpu0, std::chrono::duration<double>(t1 - t0).count()};
}

void Require(const qm::e2e::DriverRun& run, const char* what) {
  if (run.exitCode != 0) throw std::runtime_error(std::string(what) + ": " + run.output);
}

Share SetupRound(int round) {
  WinePrefix prefix(qm::winetest::WindowsVersion::WinXP, "bench-setup-" + std::to_string(round));
  prefix.CopyIn(std::filesystem::path(QM_NATIVE_BIN_DIR) / "QuillmarkSetup.exe",
                "C:\\Setup\\QuillmarkSetup.exe");
  // The detection then neither asks nor searches.
  qm::e2e::UseOutlookExpressAsDefaultClient(prefix);
  qm::winetest::WineProcess setup = prefix.Start("C:\\Setup\\QuillmarkSetup.exe");
  Driver driver(prefix);
  DriverScript script;
  script.Add({"wait-window"});
  qm::e2e::WalkToSetupProgress(script);
  Require(driver.Run(script), "walking to the Setup Progress page");
  return Measure(prefix, "QuillmarkSetup.exe");
}

Share PollingRound(int round) {
  WinePrefix prefix(qm::winetest::WindowsVersion::WinXP, "bench-polling-" + std::to_string(round));
  const std::string exe = prefix.CopyIn(qm::winetest::Win32Program("QmPollingAnimation.exe"),
                                        "C:\\Setup\\QmPollingAnimation.exe");
  qm::winetest::WineProcess peer = prefix.Start(exe);
  Driver driver(prefix);
  DriverScript script;
  script.Add({"wait-process", "QmPollingAnimation.exe"});
  Require(driver.Run(script), "starting the polling loop");
  return Measure(prefix, "QmPollingAnimation.exe");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  try {
    std::vector<double> setup, polling;
    for (int round = 1; round <= rounds; ++round) {
      const Share s = SetupRound(round);
      const Share p = PollingRound(round);
      std::printf(
          "round %d: Setup.exe %.3f s CPU in %.2f s (%.2f %%), polling loop %.3f s CPU in "
          "%.2f s (%.2f %%)\n",
          round, s.cpu, s.wall, s.Percent(), p.cpu, p.wall, p.Percent());
      setup.push_back(s.Percent());
      polling.push_back(p.Percent());
    }
    const double setupMedian = Median(setup);
    const double pollingMedian = Median(polling);
    std::printf("median: Setup.exe %.2f %% of the wall time, polling loop %.2f %%, ratio %.3f\n",
                setupMedian, pollingMedian, setupMedian / pollingMedian);
    std::fflush(stdout);
    const char* smoke = std::getenv("QM_BENCH_SMOKE");
    if (smoke != nullptr && std::string(smoke) == "1") return 0;
    if (setupMedian > 3.0) {
      std::fprintf(stderr, "Setup.exe uses more than 3 %% of the animation's wall time\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "AnimationCpu: %s\n", error.what());
    return 2;
  }
}
