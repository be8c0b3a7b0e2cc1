// GIF: the first frame on its logical screen, its size from the header,
// and files the decoder must refuse.
#include "platform/imaging/gif_codec.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/imaging/decoder.h"
#include "platform/imaging/gif_writer.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// Colours whose channels are 0 or 255 survive the writer's palette exactly.
const std::array<Bgra, 6> kPure = {
    {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 255, 255, 255}}};

// The three-by-two kPure picture is written by EncodeGif. Its size is read from the header alone,
// then the decoded pixels must match exactly.
TEST(GifDecoder, TheFirstFrameComesBackWithItsSize) {
  std::vector<uint8_t> file;
  ASSERT_EQ(imaging::EncodeGif(MakeBitmap(3, 2, kPure.data()), file), S_OK);
  imaging::Size size;
  ASSERT_EQ(imaging::ReadImageSize(file, size), S_OK);
  EXPECT_EQ(size, (imaging::Size{3, 2}));
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(file, decoded), S_OK);
  ASSERT_EQ(decoded.GetSize(), (imaging::Size{3, 2}));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(decoded, x, y), kPure[static_cast<size_t>(y * 3 + x)]);
  }
}

// Each damaged copy of a 16 × 16 gradient must fail, leaving the 4 × 2 target as it was.
TEST(GifDecoder, RefusesDamagedFilesAndLeavesTheTarget) {
  std::vector<uint8_t> good;
  ASSERT_EQ(imaging::EncodeGif(Gradient(16, 16), good), S_OK);
  std::vector<uint8_t> huge = good;
  // Bytes 6 to 9 hold the logical screen's width and height as little-endian 16-bit values. An
  // oversized screen must give E_OUTOFMEMORY rather than an attempted allocation.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 × 65535 screen
  std::vector<uint8_t> empty = good;
  // Only the width becomes 0, and the height stays.
  empty[6] = empty[7] = 0;
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    HRESULT expected;
  } cases[] = {
      {"cut inside the pixels",
       std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       E_FAIL},
      {"only the signature", std::vector<uint8_t>(good.begin(), good.begin() + 6), E_FAIL},
      {"a screen beyond the pixel limit", huge, E_OUTOFMEMORY},
      {"a screen 0 wide", empty, E_FAIL},
  };
  for (const auto& c : cases) {
    imaging::Bitmap target = FourByTwo();
    EXPECT_EQ(imaging::DecodeImage(c.data, target), c.expected) << c.name;
    EXPECT_EQ(target.GetSize(), (imaging::Size{4, 2})) << c.name;
  }
}

}  // namespace
}  // namespace velora::testing
