#include "pefile/Digest.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::pefile {
namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct KnownAnswer {
  std::string message;
  const char* sha1;
  const char* sha256;
};

// The FIPS 180 examples, and messages whose padding ends just before, at and past a block's
// end (55, 56 and 64 bytes).
TEST(Digest, GivesTheKnownAnswers) {
  const KnownAnswer answers[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const KnownAnswer& answer : answers) {
    SCOPED_TRACE(answer.message.size());
    Digest sha1(DigestAlgorithm::Sha1);
    sha1.Update(Bytes(answer.message));
    EXPECT_EQ(Hex(sha1.Finish()), answer.sha1);
    Digest sha256(DigestAlgorithm::Sha256);
    sha256.Update(Bytes(answer.message));
    EXPECT_EQ(Hex(sha256.Finish()), answer.sha256);
  }
}

TEST(Digest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 31 + i / 7);
  for (const DigestAlgorithm algorithm : {DigestAlgorithm::Sha1, DigestAlgorithm::Sha256}) {
    Digest whole(algorithm);
    whole.Update(Bytes(message));
    const std::vector<std::uint8_t> expected = whole.Finish();
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
      SCOPED_TRACE(piece);
      Digest pieces(algorithm);
      for (std::size_t at = 0; at < message.size(); at += piece) {
        pieces.Update(Bytes(message.substr(at, piece)));
      }
      pieces.Update({});
      EXPECT_EQ(pieces.Finish(), expected);
    }
  }
}

}  // namespace
}  // namespace qm::pefile
