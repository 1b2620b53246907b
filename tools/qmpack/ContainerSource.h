#pragma once

#include <memory>
#include <optional>
#include <string>

#include "datafile/TDataFile.h"
#include "tools/qmpack/Commands.h"
#include "tools/qmpack/WindowStream.h"

namespace qm::qmpack {

// The container that list and get read for their CONTAINER argument: the file itself, or, for a
// file that starts like a program (a Setup.exe), the package of its SETRES resource, read where
// it lies in the program (never read whole or copied out). Raises CommandError naming the
// argument when there is nothing to read; the container's own errors are its user's to word.
class ContainerSource {
 public:
  ContainerSource(Context& context, const std::string& argument);
  ContainerSource(const ContainerSource&) = delete;
  ContainerSource& operator=(const ContainerSource&) = delete;

  // Opened on first use; raises as TDataFile's constructor does.
  datafile::TDataFile& Container();
  // True when the container is the package inside a program.
  bool FromProgram() const { return package_.has_value(); }

 private:
  Context& context_;
  std::string path_;  // for the platform's file system
  std::unique_ptr<platform::Stream> program_;
  std::optional<WindowStream> package_;
  std::unique_ptr<datafile::TDataFile> container_;
};

}  // namespace qm::qmpack
