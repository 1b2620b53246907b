#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "base/Windows1252.h"
#include "platform/win32/AvailableCores.h"
#include "platform/win32/RunningProgramFile.h"
#include "platform/win32/Win32FileSystem.h"
#include "tools/qmpack/CommandLine.h"
#include "tools/qmpack/StandardOutput.h"

namespace {

// The wide command line as UTF-8, so that every build reads its arguments alike.
std::string Utf16ToUtf8(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; *p != 0; ++p) {
    char32_t c = static_cast<char16_t>(*p);
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*++p) - 0xDC00);
    }
    qm::platform::AppendUtf8(out, c);
  }
  return out;
}

// The ANSI file API takes the system code page, Windows-1252 on the systems served.
std::string AnsiPath(const std::string& utf8) { return qm::qmpack::Windows1252Argument(utf8); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // payloads are bytes, not text
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf16ToUtf8(argv[i]));
  qm::platform::win32::Win32FileSystem files;
  qm::qmpack::StandardOutput out;
  qm::qmpack::Context context{files,
                              out,
                              AnsiPath,
                              qm::platform::win32::RunningProgramFile(),
                              qm::platform::win32::AvailableCores(),
                              _isatty(_fileno(stderr)) != 0 ? stderr : nullptr};
  return qm::qmpack::RunCommandLine(args, context);
}
