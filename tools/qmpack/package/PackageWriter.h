#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "platform/FileSystem.h"
#include "tools/qmpack/package/PackageContents.h"
#include "zip/ZipWriter.h"

namespace qm::qmpack {

// What a package holds of the archive: its files with their sizes (the uninstaller included, the
// last), and the Application record's size.
struct PackageWritten {
  std::vector<PackageContents::File> files;
  std::uint64_t archiveBytes = 0;
};

// Writes the package (the Setup.000 container) of contents into target, an empty stream: the
// records in the order the setup reads them, texts as WriteString stores them. The archive goes
// straight into its record as it is made: a folder's files zipped as zip says, or the ready
// archive copied from its file, with the uninstaller, when contents has it, as one more entry
// after them; the licence is copied from its file. Nothing of any size is held whole. name is
// the package's path in the platform's form, which messages name; files reads the inputs.
// Raises when a record cannot be written whole, or when the ready archive changed since it was
// checked.
PackageWritten WritePackage(const PackageContents& contents, platform::Stream& target,
                            platform::FileSystem& files, const std::string& name,
                            const zip::ZipOptions& zip = {});

}  // namespace qm::qmpack
