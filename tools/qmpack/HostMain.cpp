#include "platform/host/HostFileSystem.h"
#include "tools/qmpack/StandardOutput.h"
#include "tools/qmpack/main.h"

namespace {

// POSIX paths are bytes; the UTF-8 argument is the path.
std::string SamePath(const std::string& utf8) { return utf8; }

}  // namespace

int main(int argc, char** argv) {
  qm::platform::host::HostFileSystem files;
  qm::qmpack::StandardOutput out;
  qm::qmpack::Context context{files, out, SamePath};
  return qm::qmpack::Main(std::vector<std::string>(argv + 1, argv + argc), context);
}
