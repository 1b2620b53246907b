// QmEmbed STUB PACKAGE OUTPUT: copies the stub and puts the package into the copy as its
// RT_RCDATA resource "SETRES", the way a setup program carries its package.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: QmEmbed STUB PACKAGE OUTPUT\n", stderr);
    return 2;
  }
  std::ifstream package(argv[2], std::ios::binary);
  if (!package) {
    std::printf("error: cannot open %s\n", argv[2]);
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(package)),
                          std::istreambuf_iterator<char>());
  if (!CopyFileA(argv[1], argv[3], FALSE)) {
    std::printf("error: cannot copy %s to %s\n", argv[1], argv[3]);
    return 1;
  }
  HANDLE update = BeginUpdateResourceA(argv[3], FALSE);
  if (!update) {
    std::printf("error: cannot open the resources of %s\n", argv[3]);
    return 1;
  }
  const BOOL put =
      UpdateResourceA(update, RT_RCDATA, "SETRES", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                      bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()));
  // Ending the update writes the file, or discards it when the resource could not be put.
  if (!EndUpdateResourceA(update, !put) || !put) {
    std::printf("error: cannot write the package into %s\n", argv[3]);
    return 1;
  }
  return 0;
}
