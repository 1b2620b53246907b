// Two Setup.exe under Wine, in turn, A B then B A, so that neither gains by its place in a pair
// (the first of two starts measured about 1 % slower): the time from the start to the wizard's
// window and the installation, the two waits of a user that the program's own code decides.
//   The window: each program in a prefix of its own, started again and again (after one start
//   that warms the prefix), measured inside Wine by QmStartProbe.exe as the wall time to a
//   window that waits for input, with the program's CPU time by then; the program is then ended.
//   The installation: each run in a fresh prefix, from the press that starts it to the Thank
//   You page, as wall time and as the CPU time of Setup.exe itself (the kernel's accounting of
//   its process): the extraction of the archive, since the 6 s progress animation costs next to
//   nothing.
// Prints each run, the medians and the ratios A/B (the median of the rounds' ratios).
//   qm_bench_setup_speed [--starts N] [--installs N] [--limit RATIO] SETUP_A SETUP_B
//   qm_bench_setup_speed --once SETUP     one start and one installation, for timing whole runs
// By default 21 starts and 5 installations of each; either may be 0. With --limit, exits 1 when a
// median ratio of A's to B's exceeds it (1.03: within 3 %). Needs the Wine template prefix (the
// CTest fixture wine_template).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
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

constexpr char kSetup[] = "C:\\Setup\\Setup.exe";

struct Start {
  double windowMs = 0;
  double cpuMs = 0;  // the program's CPU time until its window
};

struct Installation {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds of Setup.exe's CPU time
};

void Require(const qm::e2e::DriverRun& run, const char* what) {
  if (run.exitCode != 0) throw std::runtime_error(std::string(what) + ": " + run.output);
}

// A prefix with the setup at kSetup and Outlook Express as the default client: the detection
// then neither asks nor searches.
void Prepare(WinePrefix& prefix, const std::filesystem::path& setup) {
  prefix.CopyIn(setup, kSetup);
  qm::e2e::UseOutlookExpressAsDefaultClient(prefix);
  prefix.CopyIn(qm::winetest::Win32Program("QmStartProbe.exe"), "C:\\qm\\QmStartProbe.exe");
}

Start StartOnce(WinePrefix& prefix, bool end) {
  std::vector<std::string> args = {kSetup, "TMainForm"};
  if (end) args.push_back("end");
  const qm::winetest::RunResult probe = prefix.Start("C:\\qm\\QmStartProbe.exe", args).Wait(300s);
  Start start;
  if (probe.exitCode != 0 || std::sscanf(probe.output.c_str(), "window-ms %lf cpu-ms %lf",
                                         &start.windowMs, &start.cpuMs) != 2) {
    throw std::runtime_error("the start probe failed: " + probe.output + probe.errors);
  }
  return start;
}

double CpuOf(WinePrefix& prefix) {
  const auto pid = qm::bench::FindWineProcess(prefix.Root(), "Setup.exe");
  const auto cpu = pid ? qm::bench::CpuSeconds(*pid) : std::nullopt;
  if (!cpu) throw std::runtime_error("Setup.exe is not running");
  return *cpu;
}

Installation InstallOnce(const std::filesystem::path& setup, const std::string& label) {
  WinePrefix prefix(qm::winetest::WindowsVersion::WinXP, label);
  Prepare(prefix, setup);
  StartOnce(prefix, false);
  Driver driver(prefix);
  DriverScript toFolders;
  toFolders.Add({"wait-window"});
  qm::e2e::WalkToFilesAndLocations(toFolders);
  toFolders.Add({"wait", "NextPB", "enabled", "1", "60000"});
  Require(driver.Run(toFolders), "walking to the Files Locations page");

  DriverScript install;
  install.Add({"wait-window"});
  install.Add({"press", "NextPB"});
  install.Add({"wait", "ExitPB", "text", "Finish", "600000"});
  const double cpu0 = CpuOf(prefix);
  const auto t0 = std::chrono::steady_clock::now();
  Require(driver.Run(install, 900s), "installing");
  const auto t1 = std::chrono::steady_clock::now();
  Installation installation;
  installation.cpu = CpuOf(prefix) - cpu0;
  installation.wall = std::chrono::duration<double>(t1 - t0).count();
  return installation;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One figure of both programs: the medians and the median of the pairs' ratios; false over the
// limit.
bool Report(const char* name, const std::vector<double>& a, const std::vector<double>& b,
            double limit) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
  const double ratio = Median(ratios);
  std::printf("  %-26s A %9.3f  B %9.3f  A/B %.3f (pairs: %.3f to %.3f)\n", name, Median(a),
              Median(b), ratio, *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  if (limit > 0 && ratio > limit) {
    std::printf("  MISSED: %s of A is more than %.3f times B's\n", name, limit);
    return false;
  }
  return true;
}

int Usage() {
  std::fputs(
      "usage: qm_bench_setup_speed [--starts N] [--installs N] [--limit RATIO] SETUP_A SETUP_B\n"
      "       qm_bench_setup_speed --once SETUP\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--once") {
      WinePrefix prefix(qm::winetest::WindowsVersion::WinXP, "setup-speed-once");
      Prepare(prefix, args[1]);
      const Start start = StartOnce(prefix, true);
      const Installation installation = InstallOnce(args[1], "setup-speed-once-install");
      std::printf("window %.1f ms (CPU %.1f ms), installation %.3f s (CPU %.3f s)\n",
                  start.windowMs, start.cpuMs, installation.wall, installation.cpu);
      return 0;
    }
    int starts = 21;
    int installs = 5;
    double limit = 0;
    while (args.size() > 2 && args[0].rfind("--", 0) == 0) {
      if (args[0] == "--starts") {
        starts = std::atoi(args[1].c_str());
      } else if (args[0] == "--installs") {
        installs = std::atoi(args[1].c_str());
      } else if (args[0] == "--limit") {
        limit = std::atof(args[1].c_str());
      } else {
        return Usage();
      }
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2 || starts < 0 || installs < 0 || starts + installs == 0) return Usage();

    std::vector<double> windowA, windowB, startCpuA, startCpuB;
    if (starts > 0) {
      WinePrefix prefixA(qm::winetest::WindowsVersion::WinXP, "setup-speed-start-a");
      WinePrefix prefixB(qm::winetest::WindowsVersion::WinXP, "setup-speed-start-b");
      Prepare(prefixA, args[0]);
      Prepare(prefixB, args[1]);
      StartOnce(prefixA, true);
      StartOnce(prefixB, true);
      for (int round = 1; round <= starts; ++round) {
        Start a, b;
        if (round % 2 != 0) {
          a = StartOnce(prefixA, true);
          b = StartOnce(prefixB, true);
        } else {
          b = StartOnce(prefixB, true);
          a = StartOnce(prefixA, true);
        }
        std::printf("start %d: A window %.1f ms (CPU %.1f ms), B window %.1f ms (CPU %.1f ms)\n",
                    round, a.windowMs, a.cpuMs, b.windowMs, b.cpuMs);
        std::fflush(stdout);
        windowA.push_back(a.windowMs);
        windowB.push_back(b.windowMs);
        startCpuA.push_back(a.cpuMs);
        startCpuB.push_back(b.cpuMs);
      }
    }
    std::vector<double> wallA, wallB, cpuA, cpuB;
    for (int round = 1; round <= installs; ++round) {
      Installation a, b;
      const std::string number = std::to_string(round);
      if (round % 2 != 0) {
        a = InstallOnce(args[0], "setup-speed-a-" + number);
        b = InstallOnce(args[1], "setup-speed-b-" + number);
      } else {
        b = InstallOnce(args[1], "setup-speed-b-" + number);
        a = InstallOnce(args[0], "setup-speed-a-" + number);
      }
      std::printf("installation %d: A %.3f s (CPU %.3f s), B %.3f s (CPU %.3f s)\n", round, a.wall,
                  a.cpu, b.wall, b.cpu);
      std::fflush(stdout);
      wallA.push_back(a.wall);
      wallB.push_back(b.wall);
      cpuA.push_back(a.cpu);
      cpuB.push_back(b.cpu);
    }
    std::printf("A = %s\nB = %s\nmedians of %d starts and %d installations each:\n",
                args[0].c_str(), args[1].c_str(), starts, installs);
    bool met = true;
    if (starts > 0) {
      met = Report("window (ms)", windowA, windowB, limit) && met;
      met = Report("CPU to the window (ms)", startCpuA, startCpuB, limit) && met;
    }
    if (installs > 0) {
      met = Report("installation (s)", wallA, wallB, limit) && met;
      met = Report("installation CPU (s)", cpuA, cpuB, limit) && met;
    }
    return met ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qm_bench_setup_speed: %s\n", error.what());
    return 2;
  }
}
