#include "bench/animation/WineProcessCpu.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace qm::bench {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Words separated by zero bytes, as /proc gives a command line or an environment.
bool HoldsWord(const std::string& block, std::string_view word) {
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    const std::string_view item(block.data() + start, end - start);
    if (item == word) return true;
    start = end + 1;
  }
  return false;
}

bool EndsWithName(const std::string& block, std::string_view exe) {
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    const std::string_view item(block.data() + start, end - start);
    if (item.size() >= exe.size() && item.substr(item.size() - exe.size()) == exe) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<pid_t> FindWineProcess(const std::filesystem::path& prefix, std::string_view exe) {
  const std::string wanted = "WINEPREFIX=" + prefix.string();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!EndsWithName(ReadAll(entry.path() / "cmdline"), exe)) continue;
    if (!HoldsWord(ReadAll(entry.path() / "environ"), wanted)) continue;
    return static_cast<pid_t>(std::stol(name));
  }
  return std::nullopt;
}

std::optional<double> CpuSeconds(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // The command's name is in parentheses and may hold blanks; the fields after it are plain.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) system = std::stoull(field);
  }
  if (!fields) return std::nullopt;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace qm::bench
