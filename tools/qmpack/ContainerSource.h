#pragma once

#include <optional>
#include <string>

#include "tools/qmpack/Commands.h"
#include "tools/qmpack/package/StubEmbedding.h"

namespace qm::qmpack {

// The container that list and get read for their CONTAINER argument: the file itself, or, for a
// Setup.exe, the package of its SETRES resource, held in a temporary copy for as long as this
// object lives. Raises CommandError naming the argument when there is nothing to read.
class ContainerSource {
 public:
  ContainerSource(Context& context, const std::string& argument);
  ContainerSource(const ContainerSource&) = delete;
  ContainerSource& operator=(const ContainerSource&) = delete;

  // For the platform's file system.
  const std::string& Path() const { return path_; }

 private:
  std::optional<PackageSource> program_;
  std::string path_;
};

}  // namespace qm::qmpack
