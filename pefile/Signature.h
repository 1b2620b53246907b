#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pefile/PeImage.h"

namespace qm::pefile {

// What a program's Authenticode signature tells about the file without any cryptography:
// whether the program is signed, and whether the file's digest that the signature holds is
// the digest of the file as it is now, so that a byte changed after signing shows. Whether the
// signature itself is genuine and its certificate trusted is for `osslsigncode verify` or
// Windows to tell.
struct SignatureReport {
  bool isSigned = false;
  std::string digestName;                  // "SHA-256", "SHA-1", or the algorithm's identifier
  std::vector<std::uint8_t> signedDigest;  // the file's digest as the signature holds it
  // The digest of the file now, by the signature's algorithm; none for an algorithm other than
  // SHA-1 and SHA-256.
  std::optional<std::vector<std::uint8_t>> fileDigest;
  std::uint64_t bytesAfterSignature = 0;  // no signature covers bytes after its table

  bool CoversTheFile() const {
    return isSigned && fileDigest && *fileDigest == signedDigest && bytesAfterSignature == 0;
  }
};

// The first signature of the program's certificate table. The file's digest is taken as
// signers take it: every byte before the table except the checksum and the table's directory
// entry. A damaged table or signature raises qm::Exception naming the fault.
SignatureReport ReadSignature(const PeImage& program);

}  // namespace qm::pefile
