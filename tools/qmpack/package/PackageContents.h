#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/LocalTime.h"
#include "tools/qmpack/Context.h"
#include "tools/qmpack/package/Manifest.h"
#include "tools/qmpack/zip/FolderScan.h"
#include "zip/DeflateBlocks.h"

namespace qm::qmpack {

// What a package holds once its manifest has been checked, in the form the records store it.
struct PackageContents {
  // The application archive: the files of a folder, zipped when the package is written, or a
  // ready ZIP, checked through its file and copied from it when the package is written. Neither
  // is ever held whole.
  std::optional<FolderScan> folder;
  struct ReadyArchive {
    std::string path;   // the platform's form
    std::string shown;  // as messages name it
    std::int64_t size = 0;
    platform::LocalTime
        modified;  // as it was checked: a change before it is copied fails the build
  };
  std::optional<ReadyArchive> archive;
  // The archive's files (folders' own entries left out) by their names in it, with their sizes;
  // a folder's sizes are known once its files are packed (WritePackage tells them).
  struct File {
    std::string name;
    std::uint64_t size = 0;
  };
  std::vector<File> files;
  // Record name and Windows-1252 text, in the order the setup reads them: the given ones of
  // AppName, Version, Comments and Support, then MailProg.
  std::vector<std::pair<std::string, std::string>> texts;
  // The licence's file (the platform's form), copied into its record as the package is written.
  std::optional<std::string> license;
  // Icon and OELogo, the given ones, by record name.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pictures;
  // Uninstaller = yes (the default): the package's own uninstaller goes into the archive as
  // Uninstall.Exe, made from the uninstaller stub with installedNames, the names under which the
  // setup writes the archive's files. RunBuild makes it; WritePackage adds it when it is there.
  bool uninstaller = true;
  std::vector<std::string> installedNames;
  std::optional<std::vector<std::uint8_t>> uninstallerProgram;
  zip::DosTime uninstallerTime;  // SOURCE_DATE_EPOCH, or the stub's own time as a folder file's
  // Level = 1 to 9: how hard the archive is deflated (6 when the manifest says nothing).
  int level = zip::kDefaultDeflateLevel;
  // Things the setup copes with that the vendor should know (a licence that is not Rich Text).
  std::vector<std::string> warnings;

  // A text record's value; empty when the manifest leaves it out.
  std::string Text(const std::string& record) const;
};

// Checks the manifest and reads what it names, through the context's files: the required keys,
// texts that Windows-1252 can write, exactly one of a folder the setup can install (its names
// listed) and a ZIP that CheckZip passes, the licence, and pictures that the setup's own bitmap
// reader takes, of
// 32 x 32 pixels (Icon) and 48 x 48 (OELogo), Uninstaller yes or no and, while it is yes, no
// file of the package's own that the setup would install as Uninstall.Exe; for Outlook Express,
// the program the setup installs, links and starts (ShortAppName + ".Exe") among the files, and
// a Level from 1 to 9.
// Raises ManifestError from the value at fault; writes nothing.
PackageContents ReadPackageContents(const Manifest& manifest, Context& context);

// A deflate level as the manifest's Level and the command line's --level give it: one digit from
// 1 to 9; none for any other text.
std::optional<int> DeflateLevel(const std::string& text);

}  // namespace qm::qmpack
