// Writes every target's inputs below the folder given: seeds/TARGET/ and kept/TARGET/, made anew.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "fuzz/corpus/Corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus FOLDER\n");
    return 2;
  }
  try {
    std::filesystem::remove_all(argv[1]);
    qm::fuzz::Corpus corpus(argv[1]);
    qm::fuzz::AddContainerInputs(corpus);
    qm::fuzz::AddPeInputs(corpus);
    qm::fuzz::AddBitmapInputs(corpus);
    qm::fuzz::AddManifestInputs(corpus);
    qm::fuzz::AddShellLinkInputs(corpus);
    qm::fuzz::AddZipCheckInputs(corpus);
    qm::fuzz::AddUnZipInputs(corpus);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_corpus: %s\n", error.what());
    return 1;
  }
  return 0;
}
