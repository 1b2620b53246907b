// A console program that reports what the loader finds in its own file, one line per item:
//   SETRES <size> <hash>      the package resource (RT_RCDATA "SETRES"), or "SETRES none"
//   PROBEMARK <size> <hash>   the probe's own resource, which an embedding must keep
//   ProductName <text>        and FileDescription, ProductVersion: the version resource's
//                             texts (bytes outside printable ASCII as \xNN), or "<name> none"
// <hash> is the FNV-1a 64 of the bytes, 16 hex digits.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::uint64_t Fnv1a64(const unsigned char* bytes, DWORD size) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (DWORD i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

void ReportResource(const char* name) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(self, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) {
    std::printf("%s none\n", name);
    return;
  }
  const DWORD size = SizeofResource(self, found);
  std::printf(
      "%s %lu %016llx\n", name, static_cast<unsigned long>(size),
      static_cast<unsigned long long>(Fnv1a64(static_cast<const unsigned char*>(data), size)));
}

std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    const auto u = static_cast<unsigned char>(*p);
    if (u < 32 || u > 126 || u == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string OwnFile() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void ReportVersionTexts() {
  const char* const names[] = {"ProductName", "FileDescription", "ProductVersion"};
  const std::string file = OwnFile();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  std::vector<char> info(size);
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  const bool readable = size != 0 && GetFileVersionInfoA(file.c_str(), 0, size, info.data()) &&
                        VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                                       reinterpret_cast<void**>(&translation), &length) &&
                        length >= sizeof(Translation);
  for (const char* name : names) {
    char* text = nullptr;
    UINT textLength = 0;
    if (readable) {
      char query[80];
      std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                    translation->codePage, name);
      if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &textLength)) {
        text = nullptr;
      }
    }
    if (text == nullptr) {
      std::printf("%s none\n", name);
    } else {
      std::printf("%s %s\n", name, Escaped(text).c_str());
    }
  }
}

}  // namespace

int main() {
  ReportResource("SETRES");
  ReportResource("PROBEMARK");
  ReportVersionTexts();
  return 0;
}
