#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Signing a program as a vendor does it on Linux, with Debian's openssl and osslsigncode, but
// with a certificate made for one test and thrown away with its folder.
namespace qm::signingtest {

// What a host tool printed and how it ended.
struct ToolRun {
  int status = -1;  // -1 when it did not end within a minute
  std::string out;
  std::string err;
};

// A tool from PATH, run in folder with no standard input, for a minute at most.
ToolRun RunTool(const std::vector<std::string>& argv, const std::filesystem::path& folder);

// The lines of `osslsigncode verify`'s report that tell what it checked.
struct VerifyReport {
  std::string currentDigest;     // the file's digest as the signature holds it
  std::string calculatedDigest;  // the digest of the file as it is now
  std::string signer;            // the subject of the first signer's certificate
  bool signatureOk = false;      // "Signature verification: ok"
};
VerifyReport ReadVerifyReport(const std::string& output);

// A code-signing identity of its own: a fresh 2048-bit RSA key and a self-signed certificate
// for code signing, valid for a day, and both as PKCS#12 under a random password kept in a
// file, all written by openssl into folder. Raises when openssl fails.
class ThrowawaySigner {
 public:
  static constexpr char kSubject[] = "/CN=Velko Quillmark Test Signing";
  static constexpr char kDescription[] = "Velko Quillmark Setup";
  static constexpr char kUrl[] = "http://www.velko.example/quillmark/";

  explicit ThrowawaySigner(std::filesystem::path folder);

  // Authenticode with SHA-256, with description and URL; no time stamp, which would need a
  // server on the network. Raises when osslsigncode fails.
  void Sign(const std::filesystem::path& in, const std::filesystem::path& out) const;

  // `osslsigncode verify` with this certificate as the only trusted one. The chain then ends at
  // a certificate trusted on purpose, so what is left to fail is the signature itself and the
  // digest of the file that it holds.
  ToolRun Verify(const std::filesystem::path& file) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path key_;
  std::filesystem::path certificate_;
  std::filesystem::path pkcs12_;
  std::filesystem::path password_;
};

}  // namespace qm::signingtest
