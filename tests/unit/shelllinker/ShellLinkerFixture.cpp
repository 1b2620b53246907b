#include "tests/unit/shelllinker/ShellLinkerFixture.h"

namespace qm::shelllinker::test {

void ShellLinkerTest::SetUp() {
  // Numbered, so a real disk kept from an earlier test never hands this one its links.
  static int count = 0;
  do {
    folder_ = "C:\\QuillmarkLinks\\" + std::to_string(++count);
  } while (Files().DirectoryExists(folder_));
  ASSERT_TRUE(Files().CreateDirectories(folder_));
}

std::vector<std::uint8_t> ShellLinkerTest::FileBytes(const std::string& path) {
  const auto stream = Files().OpenFile(path, platform::FileOpen::Read);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
  stream->SetPosition(0);
  const auto size = static_cast<std::int32_t>(bytes.size());
  if (size > 0 && stream->Read(bytes.data(), size) != size) {
    ADD_FAILURE() << "short read of " << path;
  }
  return bytes;
}

qm::test::ShellLinkContents ShellLinkerTest::ReadLink(const std::string& path) {
  return qm::test::ReadShellLink(FileBytes(path));
}

}  // namespace qm::shelllinker::test
