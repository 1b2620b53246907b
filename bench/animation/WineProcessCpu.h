#pragma once

// The CPU time a Windows program running under Wine has used, from the kernel's accounting of
// its process (what GetProcessTimes reports inside Wine), for benchmarks that compare waits.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace qm::bench {

// The process of the program (its file name, as in "QuillmarkSetup.exe") running in the prefix.
std::optional<pid_t> FindWineProcess(const std::filesystem::path& prefix, std::string_view exe);

// User and system time of the process, all its threads, in seconds; nothing once it has gone.
std::optional<double> CpuSeconds(pid_t pid);

}  // namespace qm::bench
