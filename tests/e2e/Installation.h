#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ShellLinkReader.h"
#include "tests/wine/WinePrefix.h"

namespace qm::e2e {

// A record of a container or of the package inside a setup program on the host, as qmpack get
// gives it: a stream's bytes, or a text up to its terminating zero. Throws when there is none.
std::string RecordBytes(const std::filesystem::path& container, std::string_view ident);
std::string RecordText(const std::filesystem::path& container, std::string_view ident);
// The records' names, in file order.
std::vector<std::string> RecordNames(const std::filesystem::path& container);

// A file of the package's archive where the installation puts it: the entry's last part.
struct PackagedFile {
  std::string name;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
};
// The files the setup program's archive installs, in archive order.
std::vector<PackagedFile> PackagedFiles(const std::filesystem::path& setupExe);

std::uint32_t Crc32(std::string_view bytes);

// The names of the files and folders in a folder of the prefix, sorted.
std::vector<std::string> FolderEntries(const winetest::WinePrefix& prefix,
                                       std::string_view windowsFolder);

// A shell link file of the prefix, read through the file format.
qm::test::ShellLinkContents ReadLinkFile(const winetest::WinePrefix& prefix,
                                         std::string_view windowsPath);

// The links that the program group gets for the files of a destination folder, by link name,
// each with the file it starts: a link for every file but the updater, regsvr32 and the data,
// library, debug information and sound files, named after the file without its extension.
std::map<std::string, std::string> ExpectedGroupLinks(const std::vector<std::string>& fileNames);

// The prefix's one user's folder, "C:\users\NAME".
std::string UserFolder(const winetest::WinePrefix& prefix);

}  // namespace qm::e2e
