/*
 * Helpers the zip tests share: they make a scratch folder, fill it with files, read files back and
 * run shell tools on the result. A TempFolder owns its folder while it lives, so its paths are
 * good only in that scope. File helpers throw on failure; Run reports through its return value.
 */
#include "tests/unit/qmpack/zip/ZipTestFiles.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace qm::qmpack::test {

TempFolder::TempFolder() {
  // The process id keeps programs that run at once apart, the atomic counter the folders of one
  // process: "-0", then "-1".
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("qmpack-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files made by a test must not stop the clean-up.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::string& relative,
                                        const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = path_ / relative;
  std::filesystem::create_directories(path.parent_path());
  WriteAll(path, bytes);
  return path;
}

std::filesystem::path TempFolder::Write(const std::string& relative, const std::string& text) {
  return Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  // The standard fixes this generator's output, so a seed gives the same bytes on every platform;
  // each draw gives its low 8 bits.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this one check covers opening and writing.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Gives -1 when the pipe cannot be opened or the command did not exit normally. Only standard
// output is caught; callers append 2>&1 to get the errors too.
int Run(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes stop the shell from expanding anything; a quote inside closes, escapes and reopens
// them: it's becomes 'it'\''s'.
std::string Quoted(const std::filesystem::path& path) {
  std::string result = "'";
  for (char c : path.string()) result += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

}  // namespace qm::qmpack::test
