#include "tools/qmpack/package/StubEmbedding.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "datafile/PackageNames.h"
#include "datafile/TDataFile.h"
#include "pefile/PackageEmbedder.h"
#include "platform/Exception.h"
#include "tools/qmpack/package/TempFile.h"
#include "tools/qmpack/zip/PathText.h"

namespace qm::qmpack {

namespace fs = std::filesystem;

namespace {

void WriteWholeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Exception("Cannot write file \"" + PathText(path) + "\".");
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Cannot open file \"" + PathText(path) + "\".");
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw Exception("Cannot read file \"" + PathText(path) + "\".");
  return bytes;
}

void EmbedIntoStub(const fs::path& stub, const fs::path& package, const fs::path& output,
                   platform::FileSystem& files) {
  std::vector<std::uint8_t> packageBytes = ReadWholeFile(package);
  if (pefile::LooksLikeProgram(packageBytes)) {
    throw Exception("\"" + PathText(package) + "\" is a program, not a package.");
  }
  pefile::VersionTexts texts;
  {
    datafile::TDataFile container(files, package.string());
    try {
      texts.productName =
          container.ReadString(datafile::kSetupSection, datafile::kAppNameRecord, "");
      texts.version = container.ReadString(datafile::kSetupSection, datafile::kVersionRecord, "");
    } catch (const Exception& e) {
      throw Exception("\"" + PathText(package) + "\": " + e.what());
    }
  }
  texts.fileDescription = texts.productName + " Setup";
  texts.companyName = datafile::kCompanyName;
  std::vector<std::uint8_t> program;
  try {
    const pefile::PeImage image(ReadWholeFile(stub));
    program = pefile::EmbedPackage(image, std::move(packageBytes), texts);
  } catch (const Exception& e) {
    throw Exception("\"" + PathText(stub) + "\": " + e.what());
  }
  TempFile result(output);
  WriteWholeFile(result.Path(), program);
  result.Commit();
}

fs::path DefaultStub(const fs::path& qmpackProgram) {
  std::error_code error;
  fs::path program = fs::canonical(qmpackProgram, error);
  if (error) program = qmpackProgram;
  return program.parent_path() / kStubFileName;
}

PackageSource::PackageSource(const fs::path& file) : file_(file) {
  std::ifstream in(file, std::ios::binary);
  char head[2] = {0, 0};
  in.read(head, 2);
  if (!in || head[0] != 'M' || head[1] != 'Z') return;
  in.close();
  std::optional<std::vector<std::uint8_t>> package;
  try {
    package = pefile::FindPackageResource(pefile::PeImage(ReadWholeFile(file)));
  } catch (const Exception& e) {
    throw Exception("\"" + PathText(file) + "\": " + e.what());
  }
  if (!package)
    throw Exception("\"" + PathText(file) + "\" holds no package (no SETRES resource).");
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path extracted =
      fs::temp_directory_path() / ("qmpack-" + std::to_string(now) + "-Setup.000");
  WriteWholeFile(extracted, *package);
  extracted_ = extracted;
}

PackageSource::~PackageSource() {
  if (!extracted_.empty()) {
    std::error_code ignored;
    fs::remove(extracted_, ignored);
  }
}

std::string PackageSource::ContainerPath() const {
  return extracted_.empty() ? file_.string() : extracted_.string();
}

}  // namespace qm::qmpack
