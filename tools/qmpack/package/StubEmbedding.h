#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/FileSystem.h"

namespace qm::qmpack {

inline constexpr char kStubFileName[] = "QuillmarkSetupStub.exe";

// Writes output: the stub with the package as its "SETRES" resource and a version resource
// from the package's AppName and Version. Written beside output and renamed into place.
void EmbedIntoStub(const std::filesystem::path& stub, const std::filesystem::path& package,
                   const std::filesystem::path& output, platform::FileSystem& files);

// The stub that ships beside the running qmpack.
std::filesystem::path DefaultStub(const std::filesystem::path& qmpackProgram);

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// A container to read: the file itself, or for a Setup.exe its "SETRES" package copied to a
// temporary file that goes away with this object.
class PackageSource {
 public:
  explicit PackageSource(const std::filesystem::path& file);
  ~PackageSource();
  PackageSource(const PackageSource&) = delete;
  PackageSource& operator=(const PackageSource&) = delete;
  // False when the file does not start like a program and is read as a container itself.
  bool FromProgram() const { return !extracted_.empty(); }
  std::string ContainerPath() const;

 private:
  std::filesystem::path file_;
  std::filesystem::path extracted_;
};

}  // namespace qm::qmpack
