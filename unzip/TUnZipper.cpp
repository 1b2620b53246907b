#include "unzip/TUnZipper.h"

#include "base/Exception.h"
#include "base/WildcardMask.h"
#include "platform/StagingFile.h"
#include "zip/ArchiveReader.h"
#include "zip/DosTime.h"
#include "zip/EntryDecoder.h"
#include "zip/UnZipError.h"
#include "zip/ZipDirectory.h"
#include "zip/ZipFormat.h"

namespace qm::unzip {

using zip::ArchiveReader;
using zip::EntryDecoder;
using zip::EUnZipError;
using zip::ZipEntry;

namespace {

constexpr std::uint32_t kDosAttributes = platform::kAttrReadOnly | platform::kAttrHidden |
                                         platform::kAttrSystem | platform::kAttrArchive;

// The entry's DOS attributes. Archivers on Unix store the file's mode above them and may leave
// them empty (bsdtar does), so there a mode without any write permission means read-only too.
std::uint32_t AttributesOf(const ZipEntry& entry) {
  std::uint32_t attributes = entry.externalAttributes & kDosAttributes;
  const std::uint32_t mode = entry.externalAttributes >> 16;
  if (entry.versionMadeBy >> 8 == zip::kUnixHost && mode != 0 && (mode & 0222) == 0) {
    attributes |= platform::kAttrReadOnly;
  }
  return attributes;
}

// Entries from this size up are written under a temporary name and renamed when whole, so that
// a setup killed while writing one leaves no part of it under the name a user sees. A smaller one
// under a free name goes in place, in the decoder's one write of up to 256 KB: the rename costs
// about what writing 4 KB does, which measured 50% more time on 20,000 small files (behind both
// peers) and 12% on an application's 2,000, against 1% with this line (bench/unzip-vs-peers.sh).
constexpr std::uint64_t kTemporaryNameFrom = 256 * 1024;

}  // namespace

TUnZipper::TUnZipper(platform::FileSystem& files) : files_(files) {}

void TUnZipper::SetFileName(const std::string& archivePath) {
  open_ = false;
  entries_.clear();
  if (!files_.FileExists(archivePath)) {
    throw EUnZipError(FormatText("The archive \"%s\" does not exist.", {archivePath}));
  }
  const auto stream = files_.OpenFile(archivePath, platform::FileOpen::Read);
  const std::int64_t size = stream->Size();
  if (size <= 0) throw EUnZipError(FormatText("The archive \"%s\" is empty.", {archivePath}));
  ArchiveReader archive(*stream, static_cast<std::uint64_t>(size));
  entries_ = zip::ReadZipDirectory(archive, archivePath).entries;
  archivePath_ = archivePath;
  archiveSize_ = static_cast<std::uint64_t>(size);
  open_ = true;
}

void TUnZipper::SetBaseDirectory(const std::string& folder) {
  if (!files_.DirectoryExists(folder)) {
    throw EUnZipError(FormatText("The folder \"%s\" does not exist.", {folder}));
  }
  baseDirectory_ = folder;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') baseDirectory_ += '\\';
}

void TUnZipper::ExtractFiles(const std::string& mask) {
  if (!open_) throw EUnZipError("No archive is open.");
  std::unique_ptr<platform::Stream> stream;
  try {
    stream = files_.OpenFile(archivePath_, platform::FileOpen::Read);
  } catch (const EStreamError&) {
    return;  // every entry fails to read
  }
  // Another file in its place: the directory read before no longer describes it.
  if (stream->Size() != static_cast<std::int64_t>(archiveSize_)) return;
  ArchiveReader archive(*stream, archiveSize_);
  EntryDecoder decoder;
  for (const ZipEntry& entry : entries_) {
    if (!entry.problem.empty() || entry.folder || !platform::MatchesMask(mask, entry.fileName))
      continue;
    try {
      ExtractEntry(archive, decoder, entry);
    } catch (const Exception&) {
      // Skipped without a word, as a failing entry is.
    }
  }
}

void TUnZipper::ExtractEntry(ArchiveReader& archive, EntryDecoder& decoder, const ZipEntry& entry) {
  platform::StagingFile file(files_, baseDirectory_ + entry.fileName,
                             entry.size >= kTemporaryNameFrom
                                 ? platform::StagingFile::NewFile::UnderATemporaryName
                                 : platform::StagingFile::NewFile::InPlace);
  platform::Stream* stream = file.TryCreate();
  // A destination that has gone since it was given is made again, with its parents.
  if (stream == nullptr && !files_.DirectoryExists(baseDirectory_)) {
    files_.CreateDirectories(baseDirectory_);
    stream = file.TryCreate();
  }
  // A failing entry never costs the file that was there.
  if (stream == nullptr || decoder.Decode(archive, entry, *stream) != zip::DecodeResult::Whole ||
      !file.TryCommit()) {
    return;
  }
  // The file is whole; a time or attribute the system refuses does not undo it.
  if (const auto time = zip::LocalTimeOfDos(entry.dosDate, entry.dosTime)) {
    files_.SetModifiedTime(file.Target(), *time);
  }
  // A new file carries the archive attribute alone, so only other attributes need a call.
  const std::uint32_t attributes = AttributesOf(entry);
  if (attributes != platform::kAttrArchive) files_.SetAttributes(file.Target(), attributes);
}

}  // namespace qm::unzip
