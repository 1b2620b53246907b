#include "tools/qmpack/zip/FolderScan.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "package/FileNames.h"

namespace qm::qmpack {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxEntries = 65535;  // a ZIP without ZIP64 records

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// A path or name in double quotes, as the messages show it. Built by appending: GCC 12 takes a
// concatenation that starts with a short literal for an overlapping copy at -O2 (bug 105329).
std::string InQuotes(const std::string& text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

std::int64_t ModificationTime(const fs::path& path) {
  const auto stamp = fs::last_write_time(path);
  const auto system = std::chrono::file_clock::to_sys(stamp);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::optional<std::int64_t> SourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == 0) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != 0 || value < 0) {
    throw Exception("SOURCE_DATE_EPOCH is not a number of seconds: " + std::string(text));
  }
  return value;
}

FolderScan::FolderScan(const fs::path& folder, std::optional<std::int64_t> fixedTime)
    : fixedTime_(fixedTime) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw Exception("The folder \"" + Utf8(folder) + "\" does not exist.");
  }
  // Every file the setup could not install, each with why, so that one run names them all.
  std::vector<std::string> faults;
  const fs::path root = fs::canonical(folder, error);
  fs::recursive_directory_iterator it(folder, error);
  if (error) throw Exception("Cannot read the folder \"" + Utf8(folder) + "\": " + error.message());
  // The archive path of the folder at each depth of the walk, built as it goes down: the
  // entries' own paths are not taken apart again.
  std::vector<std::string> prefixes{""};
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const auto depth = static_cast<std::size_t>(it.depth());
    const std::u8string leaf = entry.path().filename().u8string();
    const std::string relative = prefixes[depth] + std::string(leaf.begin(), leaf.end());
    const auto shown = [&] { return Utf8(entry.path()); };
    if (entry.is_symlink() && entry.is_directory()) {
      faults.push_back(InQuotes(shown()) + " is a link to a folder; copy the folder instead");
      continue;
    }
    if (entry.is_directory()) {
      prefixes.resize(depth + 2);
      prefixes[depth + 1] = relative + "/";
      continue;
    }
    if (entry.is_symlink()) {
      // A link packs the bytes it points at: only the folder's own files may be packed so.
      std::error_code linkError;
      const fs::path target = fs::canonical(entry.path(), linkError);
      const std::string pointsAt = Utf8(fs::read_symlink(entry.path(), linkError));
      if (target.empty()) {
        faults.push_back(InQuotes(shown()) + " is a link to " + InQuotes(pointsAt) +
                         ", which is not there");
        continue;
      }
      const auto [rootEnd, targetAt] =
          std::mismatch(root.begin(), root.end(), target.begin(), target.end());
      if (rootEnd != root.end()) {
        faults.push_back(InQuotes(shown()) + " is a link to " + InQuotes(pointsAt) +
                         ", outside the folder; copy the file in instead");
        continue;
      }
    }
    if (!entry.is_regular_file()) {
      faults.push_back(InQuotes(shown()) + " is not a file or a folder");
      continue;
    }
    const auto name = platform::ConvertUtf8ToWindows1252(relative);
    if (!name.text) {
      faults.push_back(InQuotes(shown()) +
                       ": the name cannot be written in Windows-1252: " + name.problem);
      continue;
    }
    const std::string problem = package::EntryNameProblem(*name.text);
    if (!problem.empty()) {
      faults.push_back(InQuotes(shown()) + ": the setup cannot install this file: " + problem);
      continue;
    }
    files_.push_back({*name.text, entry.path()});
    if (files_.size() > kMaxEntries) {
      throw Exception("The folder \"" + Utf8(folder) + "\" holds more than 65535 files.");
    }
  }
  if (error) throw Exception("Cannot read the folder \"" + Utf8(folder) + "\": " + error.message());
  std::sort(files_.begin(), files_.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  std::map<std::string, const File*> places;
  for (const File& f : files_) {
    const auto [it2, added] = places.emplace(platform::FoldText(package::LastPart(f.name)), &f);
    if (!added) {
      faults.push_back(InQuotes(Utf8(it2->second->path)) + " and " + InQuotes(Utf8(f.path)) +
                       " would both be installed as " + InQuotes(Utf8(f.path.filename())));
    }
  }
  std::sort(faults.begin(), faults.end());  // the directory's order differs between disks
  if (faults.size() == 1) throw Exception(faults.front() + ".");
  if (!faults.empty()) {
    std::string text = std::to_string(faults.size()) + " files cannot be packed:";
    for (const std::string& fault : faults) text += "\n  " + fault + ".";
    throw Exception(text);
  }
}

std::optional<zip::ZipSource> FolderSources::Next() {
  const std::vector<FolderScan::File>& files = scan_.Files();
  if (sizes_.size() == files.size()) return std::nullopt;
  const FolderScan::File& file = files[sizes_.size()];
  zip::ZipSource source;
  source.name = file.name;
  source.path = file.path;
  try {
    // Through a link, as the file's bytes are read.
    const fs::file_status status = fs::status(file.path);
    source.readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    source.size = fs::file_size(file.path);
    source.time = scan_.FixedTime() ? zip::ToDosTime(*scan_.FixedTime())
                                    : zip::ToLocalDosTime(ModificationTime(file.path));
  } catch (const fs::filesystem_error&) {
    throw Exception("Cannot open file \"" + Utf8(file.path) + "\".");
  }
  sizes_.push_back(source.size);
  return source;
}

std::vector<zip::ZipSource> ScanFolder(const fs::path& folder,
                                       std::optional<std::int64_t> fixedTime) {
  const FolderScan scan(folder, fixedTime);
  FolderSources files(scan);
  std::vector<zip::ZipSource> sources;
  while (std::optional<zip::ZipSource> source = files.Next()) sources.push_back(std::move(*source));
  return sources;
}

}  // namespace qm::qmpack
