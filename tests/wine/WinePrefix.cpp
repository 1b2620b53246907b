#include "tests/wine/WinePrefix.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "base/Windows1252.h"
#include "tests/wine/ChildProcess.h"
#include "tests/wine/RegFile.h"

namespace fs = std::filesystem;

namespace qm::winetest {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

fs::path TemplateDir() { return EnvOr("QM_WINE_TEMPLATE", QM_WINE_TEMPLATE_DIR); }
fs::path PrefixesDir() { return EnvOr("QM_WINE_PREFIXES", QM_WINE_PREFIXES_DIR); }

// en_US.UTF-8 gives the ANSI code page 1252 and UTF-8 host file names; where it is not
// generated, C.UTF-8 keeps both (plain "C" would leave accented file names unmappable).
std::string WineLocale() {
  const locale_t probe = newlocale(LC_ALL_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) return "C.UTF-8";
  freelocale(probe);
  return "en_US.UTF-8";
}

std::vector<std::string> WineEnvironment(const fs::path& prefix, const std::string& display = {},
                                         const StartOptions& options = {}) {
  const std::string locale = WineLocale();
  std::string dllOverrides = "mscoree,mshtml=;winemenubuilder.exe=d";
  if (!options.dllOverrides.empty()) dllOverrides += ";" + options.dllOverrides;
  const std::string debug = options.debugChannels.empty() ? "-all" : options.debugChannels;
  std::vector<std::string> overrides = {
      "WINEPREFIX=" + prefix.string(),    "WINEARCH=win32", "WINEDEBUG=" + debug,
      "WINEDLLOVERRIDES=" + dllOverrides, "LANG=" + locale, "LC_ALL=" + locale};
  if (!display.empty()) overrides.push_back("DISPLAY=" + display);
  return EnvironmentWith(overrides);
}

// Runs a Wine tool (wineserver) to its end; its failures are the caller's to judge.
int RunTool(const std::vector<std::string>& argv, const fs::path& prefix) {
  ChildProcess tool(argv, WineEnvironment(prefix), prefix);
  const auto code = tool.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(30));
  if (!code) throw std::runtime_error(argv[0] + " did not finish in " + prefix.string());
  return *code;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  // Replace rather than rewrite in place: the file may be a hard link into the template.
  fs::path temp = path;
  temp += ".qmtmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  fs::rename(temp, path);
}

std::string FoldAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Only the system's own binaries, below drive_c/windows/<folder>/, are shared with the template
// by hard link. The registry and the .ini files, which Wine rewrites in place, and everything
// a test or a program might overwrite are real copies.
bool SharedWithTemplate(const fs::path& relative) {
  auto it = relative.begin();
  for (const char* part : {"drive_c", "windows"}) {
    if (it == relative.end() || *it != part) return false;
    ++it;
  }
  return it != relative.end() && std::next(it) != relative.end();
}

void CopyTemplate(const fs::path& from, const fs::path& to) {
  const bool fullCopy = std::getenv("QM_PREFIX_FULL_COPY") != nullptr;
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = it->path().lexically_relative(from);  // links stay links
    const fs::path target = to / relative;
    if (it->is_symlink()) {
      fs::copy_symlink(it->path(), target);
    } else if (it->is_directory()) {
      fs::create_directory(target);
    } else if (!fullCopy && SharedWithTemplate(relative)) {
      fs::create_hard_link(it->path(), target);
    } else {
      fs::copy_file(it->path(), target);
    }
  }
}

// Wine names host files in UTF-8 (its locale is a UTF-8 one); the harness takes ANSI paths.
std::string HostName(std::string_view ansi) { return platform::Windows1252ToUtf8(ansi); }

std::string SafeLabel(std::string_view label) {
  std::string safe;
  for (const char c : label) {
    safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  }
  return safe.empty() ? "prefix" : safe;
}

struct RegistryPlace {
  std::string file;  // "system.reg" or "user.reg"
  std::string path;  // relative to that file's root
};

RegistryPlace PlaceOf(std::string_view key) {
  const std::size_t slash = key.find('\\');
  const std::string root = FoldAscii(std::string(key.substr(0, slash)));
  const std::string rest =
      slash == std::string_view::npos ? "" : std::string(key.substr(slash + 1));
  if (root == "hkey_local_machine" || root == "hklm") return {"system.reg", rest};
  if (root == "hkey_current_user" || root == "hkcu") return {"user.reg", rest};
  if (root == "hkey_classes_root" || root == "hkcr") {
    return {"system.reg", rest.empty() ? "Software\\Classes" : "Software\\Classes\\" + rest};
  }
  throw std::invalid_argument("registry key without a known root: " + std::string(key));
}

fs::path BuiltProgram(const fs::path& folder, std::string_view fileName) {
  const fs::path path = folder / fileName;
  if (!fs::is_regular_file(path)) {
    throw std::runtime_error("Win32 program not built: " + path.string());
  }
  return path;
}

}  // namespace

fs::path Win32Program(std::string_view fileName) {
  return BuiltProgram(EnvOr("QM_WIN32_BIN", QM_WIN32_BIN_DIR), fileName);
}

fs::path ShippedProgram(std::string_view fileName) {
  return BuiltProgram(EnvOr("QM_SHIPPED_BIN", QM_SHIPPED_BIN_DIR), fileName);
}

// The two registry files of a prefix, loaded while no wineserver runs.
class WinePrefix::RegistryFiles {
 public:
  explicit RegistryFiles(const fs::path& root) : root_(root) {}

  RegFile& Of(const std::string& file, bool forWriting) {
    Entry& entry = entries_[file == "user.reg" ? 1 : 0];
    if (!entry.loaded) {
      entry.file = RegFile::Parse(ReadWholeFile(root_ / file));
      entry.loaded = true;
    }
    entry.dirty |= forWriting;
    return entry.file;
  }

  void Save() {
    for (std::size_t i = 0; i < 2; ++i) {
      if (entries_[i].dirty) {
        WriteWholeFile(root_ / (i == 0 ? "system.reg" : "user.reg"), entries_[i].file.Serialize());
        entries_[i].dirty = false;
      }
    }
  }

 private:
  struct Entry {
    RegFile file;
    bool loaded = false;
    bool dirty = false;
  };
  fs::path root_;
  Entry entries_[2];
};

struct WineProcess::State {
  std::unique_ptr<ChildProcess> child;
  fs::path prefix;
  std::shared_ptr<int> token = std::make_shared<int>(0);
  bool waited = false;
};

WineProcess::WineProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
WineProcess::WineProcess(WineProcess&&) noexcept = default;
WineProcess& WineProcess::operator=(WineProcess&&) noexcept = default;
WineProcess::~WineProcess() = default;

RunResult WineProcess::Wait(std::chrono::milliseconds timeout) {
  if (!state_ || state_->waited) throw std::logic_error("WineProcess::Wait called twice");
  state_->waited = true;
  RunResult result;
  const auto code = state_->child->WaitUntil(std::chrono::steady_clock::now() + timeout);
  if (code) {
    result.exitCode = *code;
  } else {
    result.timedOut = true;
    state_->child->KillGroup();
    RunTool({"wineserver", "-k"}, state_->prefix);
    state_->child->WaitUntil(std::chrono::steady_clock::time_point::max());
  }
  result.output = state_->child->Output();
  result.errors = state_->child->Errors();
  // A crash of any process of the prefix (one of Wine's own among them) shows in the test's
  // output with the debugger's backtrace, which Wine prints on the standard output.
  if (result.errors.find("wine: Unhandled") != std::string::npos) {
    std::cerr << "Wine reports an unhandled exception in " << state_->prefix.string() << ":\n"
              << result.errors << "\n"
              << result.output << "\n";
  }
  state_->token.reset();
  return result;
}

bool WineProcess::Running() { return state_ && !state_->waited && state_->child->Running(); }

WinePrefix::WinePrefix(WindowsVersion version, std::string_view label) {
  const fs::path from = TemplateDir();
  if (!fs::is_regular_file(from / "system.reg")) {
    throw std::runtime_error("no Wine template prefix at " + from.string() +
                             " (made by the CTest fixture wine_template)");
  }
  fs::create_directories(PrefixesDir());
  std::string pattern = (PrefixesDir() / (SafeLabel(label) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  root_ = pattern;
  try {
    CopyTemplate(from, root_);
    if (version != WindowsVersion::Default) SetWindowsVersion(version);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    throw;
  }
}

WinePrefix::~WinePrefix() {
  try {
    running_.clear();
    StopServer();
  } catch (const std::exception& e) {
    std::cerr << "WinePrefix: " << e.what() << "\n";
  }
  if (std::getenv("QM_KEEP_PREFIX") != nullptr) {
    std::cerr << "WinePrefix kept: " << root_.string() << "\n";
    return;
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void WinePrefix::StopServer() {
  if (!serverMayRun_) return;
  RunTool({"wineserver", "-k"}, root_);
  RunTool({"wineserver", "-w"}, root_);
  serverMayRun_ = false;
}

WinePrefix::RegistryFiles& WinePrefix::Registry() {
  std::erase_if(running_, [](const std::weak_ptr<void>& p) { return p.expired(); });
  if (!running_.empty()) {
    throw std::logic_error("registry access while a program of the prefix still runs");
  }
  if (serverMayRun_) {
    StopServer();
    registry_.reset();
  }
  if (!registry_) registry_ = std::make_unique<RegistryFiles>(root_);
  return *registry_;
}

void WinePrefix::SyncRegistry() {
  Registry();
  FlushRegistry();
}

void WinePrefix::FlushRegistry() {
  if (registry_) registry_->Save();
  registry_.reset();
}

void WinePrefix::SetWindowsVersion(WindowsVersion version) {
  switch (version) {
    case WindowsVersion::WinXP:
      SetString("HKCU\\Software\\Wine", "Version", "winxp");
      break;
    case WindowsVersion::Win2000:
      SetString("HKCU\\Software\\Wine", "Version", "win2k");
      break;
    case WindowsVersion::NT40:
      SetString("HKCU\\Software\\Wine", "Version", "nt40");
      break;
    case WindowsVersion::WinMe:
      SetString("HKCU\\Software\\Wine", "Version", "winme");
      break;
    case WindowsVersion::Win98:
      SetString("HKCU\\Software\\Wine", "Version", "win98");
      break;
    case WindowsVersion::Win95:
      SetString("HKCU\\Software\\Wine", "Version", "win95");
      break;
    case WindowsVersion::Default:
      DeleteValue("HKCU\\Software\\Wine", "Version");
      break;
  }
}

void WinePrefix::AddFixedDrive(char letter) {
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (drive < 'd' || drive > 'y')
    throw std::invalid_argument("no drive to add: " + std::string(1, letter));
  fs::create_directories(root_ / ("drive_" + std::string(1, drive)));
  // A link to a folder is a fixed disk to Wine (GetDriveType 3).
  fs::create_directory_symlink(fs::path("..") / ("drive_" + std::string(1, drive)),
                               root_ / "dosdevices" / (std::string(1, drive) + ":"));
}

fs::path WinePrefix::HostPath(std::string_view windowsPath) const {
  std::string path(windowsPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  std::string drive = "c";
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    if (drive != "c" && !fs::is_directory(root_ / ("drive_" + drive))) {
      throw std::invalid_argument("no such drive in the prefix: " + path);
    }
    path.erase(0, 2);
  }
  fs::path host = root_ / ("drive_" + drive);
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '\\')) {
    if (part.empty() || part == ".") continue;
    part = HostName(part);
    fs::path next = host / part;
    if (!fs::exists(fs::symlink_status(next)) && fs::is_directory(host)) {
      for (const auto& entry : fs::directory_iterator(host)) {
        if (FoldAscii(entry.path().filename().string()) == FoldAscii(part)) {
          next = entry.path();
          break;
        }
      }
    }
    host = next;
  }
  return host;
}

std::string WinePrefix::CopyIn(const fs::path& hostFile, std::string_view windowsPath) {
  WriteFile(windowsPath, ReadWholeFile(hostFile));
  fs::permissions(HostPath(windowsPath), fs::status(hostFile).permissions());
  return std::string(windowsPath);
}

void WinePrefix::WriteFile(std::string_view windowsPath, std::string_view bytes) {
  const fs::path host = HostPath(windowsPath);
  fs::create_directories(host.parent_path());
  WriteWholeFile(host, bytes);
}

bool WinePrefix::FileExists(std::string_view windowsPath) const {
  return fs::exists(HostPath(windowsPath));
}

std::string WinePrefix::ReadFile(std::string_view windowsPath) const {
  return ReadWholeFile(HostPath(windowsPath));
}

void WinePrefix::MakeFolder(std::string_view windowsPath) {
  fs::create_directories(HostPath(windowsPath));
}

void WinePrefix::SetString(std::string_view key, std::string_view name, std::string_view value) {
  RegValue v;
  v.text = value;
  SetValue(key, name, v);
}

void WinePrefix::SetExpandString(std::string_view key, std::string_view name,
                                 std::string_view value) {
  RegValue v;
  v.type = RegValue::Type::ExpandString;
  v.rawType = 2;
  v.text = value;
  SetValue(key, name, v);
}

void WinePrefix::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
  RegValue v;
  v.type = RegValue::Type::Dword;
  v.rawType = 4;
  v.dword = value;
  SetValue(key, name, v);
}

void WinePrefix::SetBinary(std::string_view key, std::string_view name,
                           const std::vector<std::uint8_t>& data) {
  RegValue v;
  v.type = RegValue::Type::Binary;
  v.rawType = 3;
  v.bytes = data;
  SetValue(key, name, v);
}

void WinePrefix::SetValue(std::string_view key, std::string_view name, const RegValue& value) {
  const RegistryPlace place = PlaceOf(key);
  Registry().Of(place.file, true).SetValue(place.path, name, value);
}

void WinePrefix::DeleteValue(std::string_view key, std::string_view name) {
  const RegistryPlace place = PlaceOf(key);
  Registry().Of(place.file, true).DeleteValue(place.path, name);
}

void WinePrefix::DeleteKey(std::string_view key) {
  const RegistryPlace place = PlaceOf(key);
  if (place.path.empty()) throw std::invalid_argument("refusing to delete a registry root");
  Registry().Of(place.file, true).DeleteKey(place.path);
}

bool WinePrefix::KeyExists(std::string_view key) {
  const RegistryPlace place = PlaceOf(key);
  return Registry().Of(place.file, false).KeyExists(place.path);
}

std::optional<RegValue> WinePrefix::ReadValue(std::string_view key, std::string_view name) {
  const RegistryPlace place = PlaceOf(key);
  return Registry().Of(place.file, false).ReadValue(place.path, name);
}

std::vector<std::string> WinePrefix::SubKeyNames(std::string_view key) {
  const RegistryPlace place = PlaceOf(key);
  return Registry().Of(place.file, false).SubKeyNames(place.path);
}

std::vector<std::string> WinePrefix::ValueNames(std::string_view key) {
  const RegistryPlace place = PlaceOf(key);
  return Registry().Of(place.file, false).ValueNames(place.path);
}

RunResult WinePrefix::Run(std::string_view windowsExe, const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout) {
  return Start(windowsExe, args).Wait(timeout);
}

WineProcess WinePrefix::Start(std::string_view windowsExe, const std::vector<std::string>& args) {
  return Start(windowsExe, args, StartOptions{});
}

WineProcess WinePrefix::Start(std::string_view windowsExe, const std::vector<std::string>& args,
                              const StartOptions& options) {
  if (!fs::is_regular_file(HostPath(windowsExe))) {
    throw std::runtime_error("no program " + std::string(windowsExe) + " in " + root_.string());
  }
  FlushRegistry();
  if (!display_) display_ = std::make_unique<PrivateDisplay>();
  std::vector<std::string> argv = {"wine", std::string(windowsExe)};
  argv.insert(argv.end(), args.begin(), args.end());
  auto state = std::make_unique<WineProcess::State>();
  state->prefix = root_;
  serverMayRun_ = true;
  // Wine takes the Unix working folder for the program's current folder.
  const fs::path folder =
      options.currentFolder.empty() ? root_ / "drive_c" : HostPath(options.currentFolder);
  state->child = std::make_unique<ChildProcess>(
      argv, WineEnvironment(root_, display_->Name(), options), folder);
  running_.push_back(state->token);
  return WineProcess(std::move(state));
}

}  // namespace qm::winetest
