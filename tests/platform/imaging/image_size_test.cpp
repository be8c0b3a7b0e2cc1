// Sizes read from headers alone, and JPEGs shrunk while decoding as far as
// they still cover the size they are going to be scaled to.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/gif_writer.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// Encodes with default parameters. A failure is recorded without stopping the test.
std::vector<uint8_t> Encoded(const imaging::Bitmap& bitmap, imaging::Codec codec) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(imaging::Encode(bitmap, codec, {}, bytes), S_OK);
  return bytes;
}

// Sizes start at {1, 1}, so each success must overwrite them with 370 × 210. The JPEG is cut in
// half, showing that only its header is read. Sizes are not checked for the failing cases.
TEST(ImageSize, EveryFormatGivesItsSizeFromTheHeader) {
  const imaging::Bitmap picture = Gradient(370, 210);
  std::vector<uint8_t> gif;
  ASSERT_EQ(imaging::EncodeGif(picture, gif), S_OK);
  std::vector<uint8_t> jpeg = Encoded(picture, imaging::Codec::Jpeg);
  // The header is all a size needs: the rest of the file may be missing.
  jpeg.resize(jpeg.size() / 2);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    HRESULT expected;
  } cases[] = {
      {"jpeg cut after its header", jpeg, S_OK},
      {"png", Encoded(picture, imaging::Codec::Png), S_OK},
      {"bmp", Encoded(picture, imaging::Codec::Bmp), S_OK},
      {"gif", gif, S_OK},
      {"text", {'t', 'e', 'x', 't'}, E_FAIL},
      {"png signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, E_FAIL},
  };
  for (const auto& c : cases) {
    imaging::Size size{1, 1};
    EXPECT_EQ(imaging::ReadImageSize(c.data, size), c.expected) << c.name;
    if (c.expected == S_OK) {
      EXPECT_EQ(size, (imaging::Size{370, 210})) << c.name;
    }
  }
}

// The JPEG is decoded at n/8 of 800 × 600, using the smallest n that still covers the box. 100 ×
// 75 is 1/8. A width of 101 needs 2/8, giving 200 × 150. For 512 × 384, 5/8 would give only 500
// wide, so 6/8 gives 600 × 450. Larger or empty boxes give full size, and PNG is never shrunk.
TEST(ImageSize, AJpegShrinksInEighthsWhileStillCoveringTheBox) {
  const std::vector<uint8_t> jpeg = Encoded(Gradient(800, 600), imaging::Codec::Jpeg);
  const std::vector<uint8_t> png = Encoded(Gradient(80, 60), imaging::Codec::Png);
  const struct {
    imaging::Size cover;
    const std::vector<uint8_t>* data;
    imaging::Size decoded;
  } cases[] = {
      {{100, 75}, &jpeg, {100, 75}},
      {{101, 75}, &jpeg, {200, 150}},
      {{512, 384}, &jpeg, {600, 450}},
      {{800, 600}, &jpeg, {800, 600}},
      {{2000, 2000}, &jpeg, {800, 600}},
      {{}, &jpeg, {800, 600}},
      {{10, 10}, &png, {80, 60}},
  };
  for (const auto& c : cases) {
    imaging::Bitmap decoded;
    ASSERT_EQ(imaging::DecodeImageCovering(*c.data, c.cover, decoded), S_OK);
    EXPECT_EQ(decoded.GetSize(), c.decoded) << c.cover.width << "x" << c.cover.height;
  }
}

// ReadImageSize must still report 60000 × 60000, but DecodeImage refuses with E_OUTOFMEMORY and
// leaves the target unchanged.
TEST(ImageSize, AJpegBeyondThePixelLimitIsRefusedBeforeDecoding) {
  std::vector<uint8_t> jpeg = Encoded(Gradient(16, 16), imaging::Codec::Jpeg);
  // The frame header (FF C0): its height and width become 60000 each.
  constexpr uint8_t kFrameMarker[] = {0xFF, 0xC0};
  const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(kFrameMarker), std::end(kFrameMarker));
  ASSERT_NE(frame, jpeg.end());
  // The offset 5 skips the two marker bytes, the two length bytes and the precision byte. Offsets
  // 0 and 2 from there are the big-endian height and width.
  const size_t at = static_cast<size_t>(frame - jpeg.begin()) + 5;
  for (const size_t offset : {0u, 2u}) {
    jpeg[at + offset] = 60000 >> 8;
    jpeg[at + offset + 1] = 60000 & 0xFF;
  }
  imaging::Size size;
  ASSERT_EQ(imaging::ReadImageSize(jpeg, size), S_OK);
  EXPECT_EQ(size, (imaging::Size{60000, 60000}));
  imaging::Bitmap target = FourByTwo();
  EXPECT_EQ(imaging::DecodeImage(jpeg, target), E_OUTOFMEMORY);
  EXPECT_EQ(target.GetSize(), (imaging::Size{4, 2}));
}

}  // namespace
}  // namespace velora::testing
