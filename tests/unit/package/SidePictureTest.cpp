#include "package/SidePicture.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "tests/support/Bytes.h"

namespace qm::package {
namespace {

using test::Bytes;

TEST(SidePictureTest, InflatesTheStoredFormAndTakesABitmapAsItIs) {
  const Bytes bitmap = test::MakeBitmap(150, 313);
  EXPECT_EQ(InflateSidePicture(test::Deflated(bitmap)), bitmap);
  EXPECT_EQ(InflateSidePicture(bitmap), bitmap);
  // What comes out is the bitmap reader's to judge, not this one's.
  EXPECT_EQ(InflateSidePicture(test::Deflated(test::ToBytes("BM?"))), test::ToBytes("BM?"));
}

TEST(SidePictureTest, RefusesADeflatedBitmapThatIsNotWhole) {
  const Bytes deflated = test::Deflated(test::MakeBitmap(150, 313));
  Bytes cut(deflated.begin(), deflated.begin() + static_cast<long>(deflated.size() / 2));
  Bytes trailing = deflated;
  trailing.push_back(0);
  Bytes wrongCheck = deflated;
  ASSERT_FALSE(wrongCheck.empty());
  wrongCheck.back() ^= 0x01;  // the Adler-32 of the bitmap
  Bytes noZlib = deflated;
  noZlib[0] = 0x00;  // neither "BM" nor a zlib header
  // 65 MiB of zeros deflate to some 65 KB.
  const Bytes tooLarge = test::Deflated(Bytes(65 * 1024 * 1024, 0));
  struct Case {
    const char* what;
    Bytes stored;
    const char* reason;
  } cases[] = {
      {"cut in half", cut, "its deflated bitmap ends before its stream does"},
      {"a byte after the stream", trailing, "its deflated bitmap has bytes after its stream's end"},
      {"a wrong check value", wrongCheck, "its deflated bitmap is damaged"},
      {"no zlib header", noZlib, "its deflated bitmap is damaged"},
      {"nothing", Bytes{}, "its deflated bitmap ends before its stream does"},
      {"larger than a picture takes", tooLarge, "its deflated bitmap is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      InflateSidePicture(c.stored);
      ADD_FAILURE() << "taken";
    } catch (const EInvalidBitmap& error) {
      EXPECT_EQ(error.Reason(), c.reason);
      EXPECT_STREQ(error.what(), "Bitmap image is not valid");
    }
  }
}

}  // namespace
}  // namespace qm::package
