#pragma once

#include <vector>

#include "platform/Stream.h"
#include "tools/qmpack/zip/FolderScan.h"

namespace qm::qmpack {

// Writes a standard ZIP of the sources to out (which must be seekable), file by file: each file
// is read once in large chunks and deflated in one pass (zlib level 6, raw deflate); a file that
// deflate does not shrink is read again and stored. Fixed "version made by" (2.0, MS-DOS) and
// attributes (archive, plus read-only), no extra fields, no comments: the same sources give the
// same bytes everywhere.
void WriteZip(const std::vector<ZipSource>& sources, platform::Stream& out);

}  // namespace qm::qmpack
