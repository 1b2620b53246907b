// The detection's file finder over the host's files, for the benchmark against find: walks the
// tree for MSIMN.EXE (case ignored) and prints every find, as `find TREE -iname msimn.exe` does.
#include <cstdio>
#include <string>

#include "detect/TFindFile.h"
#include "platform/host/HostFileSystem.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qm_find_bench TREE\n", stderr);
    return 2;
  }
  qm::platform::host::HostFileSystem files;
  qm::detect::TFindFile finder(files, '/');
  finder.Filename = "MSIMN.EXE";
  finder.Location = argv[1];
  finder.OnFound = [](qm::detect::TFindFile&, const std::string& folder,
                      const qm::platform::FindData& file) {
    std::printf("%s/%s\n", folder.c_str(), file.name.c_str());
  };
  finder.Start();
  return 0;
}
