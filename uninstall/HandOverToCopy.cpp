#include "uninstall/HandOverToCopy.h"

#include "base/AddSlash.h"
#include "base/Exception.h"
#include "base/HexDigits.h"
#include "base/PathText.h"
#include "base/Stream.h"
#include "common/SystemFolders.h"
#include "package/PackageNames.h"
#include "package/WrittenValues.h"

namespace qm::uninstall {
namespace {

constexpr char kFolderStem[] = "QuillmarkUninstall-";
constexpr int kFolderAttempts = 100;

// Takes back the folder and the copy unless the copy started.
class CopyInProgress {
 public:
  CopyInProgress(platform::FileSystem& files, std::string folder, std::string copy)
      : files_(files), folder_(std::move(folder)), copy_(std::move(copy)) {}
  ~CopyInProgress() {
    if (started_) return;
    files_.DeleteFile(copy_);
    files_.RemoveEmptyFolder(folder_);
  }
  CopyInProgress(const CopyInProgress&) = delete;
  CopyInProgress& operator=(const CopyInProgress&) = delete;
  void Started() { started_ = true; }

 private:
  platform::FileSystem& files_;
  std::string folder_;
  std::string copy_;
  bool started_ = false;
};

void CopyFile(platform::FileSystem& files, const std::string& from, const std::string& to) {
  const auto source = files.OpenFile(from, platform::FileOpen::Read);
  const auto target = files.OpenFile(to, platform::FileOpen::CreateNew);
  const std::int64_t size = source->Size();
  if (platform::CopyAtMost(*source, *target, size) != size) {
    throw EStreamError("Stream read error");
  }
}

}  // namespace

bool IsCopyFolder(const std::string& folder) {
  const std::string name = platform::FileNameOf(folder);
  const std::string stem = kFolderStem;
  return name.size() == stem.size() + 8 && name.compare(0, stem.size(), stem) == 0 &&
         name.find_first_not_of("0123456789ABCDEF", stem.size()) == std::string::npos;
}

bool HandOverToCopy(platform::Machine& machine, platform::SelfRemoval& selfRemoval,
                    const std::string& installDir) {
  const std::string temp = GetTempDir(machine.files);
  if (temp.empty()) return false;
  // A name nobody holds yet: the folder must be new, so that nothing can lie in it but the copy.
  std::string folder;
  const std::uint32_t seed = machine.system.TickCount();
  for (int attempt = 0; attempt < kFolderAttempts && folder.empty(); ++attempt) {
    const std::string candidate =
        temp + kFolderStem +
        platform::HexDigits(seed + static_cast<std::uint32_t>(attempt) * 0x9E3779B9u, 8,
                            platform::HexLetters::Upper);
    if (machine.files.CreateNewFolder(candidate)) folder = candidate;
  }
  if (folder.empty()) return false;
  const std::string copy = folder + "\\" + package::kUninstallerFile;
  CopyInProgress progress(machine.files, folder, copy);
  CopyFile(machine.files, machine.system.ProgramPath(), copy);
  // A folder path must not end in a backslash inside quotes, where a command line parser
  // would take it for an escaped quote. The copy stands in its own folder, not in the
  // destination, which it could not remove while standing in it.
  const std::string argument = package::QuotedPath(platform::WithoutTrailingSlash(installDir));
  if (!selfRemoval.StartSuccessor(copy, argument, folder)) return false;
  progress.Started();
  return true;
}

}  // namespace qm::uninstall
