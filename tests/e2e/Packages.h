#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/wine/WinePrefix.h"

namespace qm::e2e {

// One record of section "Setup": a text (ANSI) or the bytes of a stream.
struct PackageRecord {
  std::string ident;
  std::string value;
  bool text = true;
};

// The records of the Outlook Express demo package, with pictures and a small archive made
// here; a test changes or drops the ones it is about.
std::vector<PackageRecord> DemoLikeRecords();

// A Windows bitmap file: width x height, 24 bits, filled with one colour.
std::string MakeBitmap(int width, int height, unsigned char red, unsigned char green,
                       unsigned char blue);

// Builds a setup program at windowsPath inside the prefix: the records packed with qmpack put
// and embedded into the setup stub with qmpack embed. A stream record "Application" with no bytes
// gets a small ZIP archive made here. Throws when a tool fails.
void MakeSetup(winetest::WinePrefix& prefix, const std::vector<PackageRecord>& records,
               std::string_view windowsPath);

// Builds a setup program at windowsPath with qmpack build, as the vendor does: the manifest's
// [Setup] keys (UTF-8, one "Key = value" a line, without Files, License, Icon and OELogo) and
// the folder of the files to install, with a small licence and pictures made here.
void BuildSetup(winetest::WinePrefix& prefix, const std::string& setupKeys,
                const std::filesystem::path& files, std::string_view windowsPath);

// The same with the package's bytes given as they are (a broken container, say), put into the
// stub's resources without any check.
void MakeSetupWithPackageBytes(winetest::WinePrefix& prefix, const std::string& package,
                               std::string_view windowsPath);

}  // namespace qm::e2e
