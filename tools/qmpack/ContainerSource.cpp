#include "tools/qmpack/ContainerSource.h"

#include "base/Exception.h"
#include "pefile/PackageEmbedder.h"
#include "pefile/PeImage.h"

namespace qm::qmpack {

ContainerSource::ContainerSource(Context& context, const std::string& argument)
    : context_(context), path_(context.nativePath(argument)) {
  RequireContainer(context, path_, argument);
  std::optional<pefile::ResourcePlace> place;
  try {
    auto file = context.files.OpenFile(path_, platform::FileOpen::Read);
    char head[2] = {0, 0};
    if (platform::ReadFully(*file, head, 2) != 2 || head[0] != 'M' || head[1] != 'Z') return;
    place = pefile::FindRcDataPlace(pefile::ReadProgramHead(*file), *file,
                                    pefile::kPackageResourceName);
    program_ = std::move(file);
  } catch (const Exception& error) {
    throw CommandError("\"" + argument + "\": " + error.what());
  }
  if (!place) {
    throw CommandError("\"" + argument + "\" holds no package (no SETRES resource).");
  }
  package_.emplace(*program_, static_cast<std::int64_t>(place->offset),
                   static_cast<std::int64_t>(place->size));
}

datafile::TDataFile& ContainerSource::Container() {
  if (!container_) {
    container_ = package_ ? std::make_unique<datafile::TDataFile>(*package_, path_)
                          : std::make_unique<datafile::TDataFile>(context_.files, path_);
  }
  return *container_;
}

}  // namespace qm::qmpack
