#include "tools/qmpack/ContainerSource.h"

#include "platform/Exception.h"
#include "tools/qmpack/zip/PathText.h"

namespace qm::qmpack {

ContainerSource::ContainerSource(Context& context, const std::string& argument)
    : path_(context.nativePath(argument)) {
  RequireContainer(context, path_, argument);
  try {
    program_.emplace(TextPath(argument));
  } catch (const qm::Exception& error) {
    // The message already names the file.
    throw CommandError(error.what());
  }
  if (program_->FromProgram()) path_ = program_->ContainerPath();
}

}  // namespace qm::qmpack
