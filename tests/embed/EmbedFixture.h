#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pefile/ResourceTable.h"

// What the embedding tests share: a scratch folder, the native qmpack run as a user runs it,
// and packages made by it from inputs written here.
namespace qm::embedtest {

using Bytes = std::vector<std::uint8_t>;

struct QmpackRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The native qmpack with these arguments; a minute at most.
QmpackRun Qmpack(const std::vector<std::string>& args);

// Writes a manifest (AppName and Version in UTF-8, a small product folder) into folder and
// returns it.
std::filesystem::path WriteManifest(const std::filesystem::path& folder, const std::string& appName,
                                    const std::string& version);
// Builds a package with `qmpack build` from such a manifest; raises when qmpack fails.
std::filesystem::path MakePackage(const std::filesystem::path& folder, const std::string& appName,
                                  const std::string& version);
// `qmpack embed STUB PACKAGE -o OUTPUT`; raises when qmpack fails.
void Embed(const std::filesystem::path& stub, const std::filesystem::path& package,
           const std::filesystem::path& output);

// FNV-1a 64 of the bytes, as 16 lower-case hex digits.
std::string Fnv1a64(const Bytes& bytes);

bool IsPackage(const pefile::ResourceEntry& entry);
bool IsVersion(const pefile::ResourceEntry& entry);

}  // namespace qm::embedtest
