#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>

namespace qm::qmpack {

// One key of the manifest: its text as written (UTF-8), where it came from ("Setup.ini:4" or
// "--set AppName"), and the folder its paths are relative to.
struct ManifestValue {
  std::string text;
  std::string origin;
  std::filesystem::path base;

  std::filesystem::path Path() const;
};

// The [Setup] section of a package manifest: keys without regard to case, ';' and '#' comment
// lines, UTF-8 (a byte order mark is skipped). Unknown sections and keys, a key given twice and
// lines that are not "key = value" are errors naming the line.
class Manifest {
 public:
  static Manifest Read(const std::filesystem::path& file);
  // The same from text already in memory; file names the lines in messages and gives the base.
  static Manifest Parse(std::istream& in, const std::filesystem::path& file);

  // KEY=VALUE from the command line; paths in it are relative to currentFolder.
  void Set(const std::string& assignment, const std::filesystem::path& currentFolder);

  const ManifestValue* Find(const std::string& key) const;
  const std::filesystem::path& File() const { return file_; }

 private:
  void Put(const std::string& key, ManifestValue value, bool replace);

  std::filesystem::path file_;
  std::map<std::string, ManifestValue> values_;  // by key in lower case
};

// The keys a manifest may hold, as they are spelled in messages.
bool IsManifestKey(const std::string& key, std::string* spelling = nullptr);

}  // namespace qm::qmpack
