#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::qmpack::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file (making its folders) below the folder; returns its path.
  std::filesystem::path Write(const std::string& relative, const std::vector<std::uint8_t>& bytes);
  std::filesystem::path Write(const std::string& relative, const std::string& text);

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// Runs a shell command; its exit code and its standard output.
int Run(const std::string& command, std::string* output = nullptr);
std::string Quoted(const std::filesystem::path& path);

}  // namespace qm::qmpack::test
