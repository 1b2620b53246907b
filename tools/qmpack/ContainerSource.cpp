#include "tools/qmpack/ContainerSource.h"

#include <filesystem>

#include "platform/Exception.h"

namespace qm::qmpack {

ContainerSource::ContainerSource(Context& context, const std::string& argument)
    : path_(context.nativePath(argument)) {
  RequireContainer(context, path_, argument);
  try {
    program_.emplace(std::filesystem::path(std::u8string(argument.begin(), argument.end())));
  } catch (const qm::Exception& error) {
    // The message already names the file.
    throw CommandError(error.what());
  }
  if (program_->FromProgram()) path_ = program_->ContainerPath();
}

}  // namespace qm::qmpack
