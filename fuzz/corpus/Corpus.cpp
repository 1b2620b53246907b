#include "fuzz/corpus/Corpus.h"

#include <fstream>
#include <stdexcept>

namespace qm::fuzz {

void Corpus::Seed(const std::string& target, const std::string& name, const Bytes& input) {
  Write("seeds", target, name, input);
}

void Corpus::Seed(const std::string& target, const std::string& name, const std::string& input) {
  Write("seeds", target, name, Bytes(input.begin(), input.end()));
}

void Corpus::Keep(const std::string& target, const std::string& name, const Bytes& input) {
  Write("kept", target, name, input);
}

void Corpus::Write(const std::string& kind, const std::string& target, const std::string& name,
                   const Bytes& input) {
  // Both folders of a target exist once it has an input, also before anything is kept.
  std::filesystem::create_directories(root_ / "seeds" / target);
  std::filesystem::create_directories(root_ / "kept" / target);
  const std::filesystem::path folder = root_ / kind / target;
  const std::filesystem::path file = folder / name;
  if (std::filesystem::exists(file)) throw std::runtime_error("two inputs named " + file.string());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(input.data()),
            static_cast<std::streamsize>(input.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace qm::fuzz
