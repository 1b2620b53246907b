#include "tools/qmpack/package/StubEmbedding.h"

#include "package/PackageNames.h"

namespace qm::qmpack {

namespace fs = std::filesystem;

pefile::VersionTexts SetupVersionTexts(const std::string& appName, const std::string& version) {
  pefile::VersionTexts texts;
  texts.productName = appName;
  texts.version = version;
  texts.fileDescription = appName + " Setup";
  texts.companyName = package::kCompanyName;
  return texts;
}

fs::path ShippedFile(const fs::path& qmpackProgram, const std::string& fileName) {
  std::error_code error;
  fs::path program = fs::canonical(qmpackProgram, error);
  if (error) program = qmpackProgram;
  const fs::path beside = program.parent_path() / fileName;
  if (fs::exists(beside, error)) return beside;
  const fs::path installed = (program.parent_path() / kShippedFolder / fileName).lexically_normal();
  return fs::exists(installed, error) ? installed : beside;
}

fs::path DefaultStub(const fs::path& qmpackProgram) {
  return ShippedFile(qmpackProgram, kStubFileName);
}

}  // namespace qm::qmpack
