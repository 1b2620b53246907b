#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The fuzz targets' inputs, written by code at test time: seeds (the fixtures the unit tests
// build and the bad inputs every reader must survive) and kept cases (inputs that once broke a
// reader, kept so that a fix stays fixed).
namespace qm::fuzz {

using Bytes = std::vector<std::uint8_t>;

class Corpus {
 public:
  explicit Corpus(std::filesystem::path root) : root_(std::move(root)) {}

  void Seed(const std::string& target, const std::string& name, const Bytes& input);
  void Seed(const std::string& target, const std::string& name, const std::string& input);
  void Keep(const std::string& target, const std::string& name, const Bytes& input);

 private:
  void Write(const std::string& kind, const std::string& target, const std::string& name,
             const Bytes& input);

  std::filesystem::path root_;
};

void AddContainerInputs(Corpus& corpus);
void AddPeInputs(Corpus& corpus);
void AddBitmapInputs(Corpus& corpus);
void AddManifestInputs(Corpus& corpus);
void AddShellLinkInputs(Corpus& corpus);
void AddZipCheckInputs(Corpus& corpus);
void AddUnZipInputs(Corpus& corpus);

}  // namespace qm::fuzz
