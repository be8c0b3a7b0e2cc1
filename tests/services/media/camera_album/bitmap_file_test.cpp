#include "services/media/camera_album/bitmap_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/bmp_codec.h"

namespace Velora::Services::CameraAlbum {
namespace {

std::vector<uint8_t> Golden(const char* name) {
  std::ifstream file(std::string(VELORA_SOURCE_DIR) + "/tests/services/media/camera_album/data/" + name,
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Top row red, green, blue; bottom row white, black, 0x1234; the rows are
// 8 bytes apart here, the file pads them to 8 as well.
constexpr uint16_t kPixels[] = {0xF800, 0x07E0, 0x001F, 0xAAAA, 0xFFFF, 0x0000, 0x1234, 0xAAAA};

TEST(BitmapFileTest, MatchesTheGoldenFile) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(WriteBitmap(3, 2, reinterpret_cast<const uint8_t*>(kPixels), 8, file));
  EXPECT_EQ(file, Golden("bitmap_3x2.bmp"));
}

// What the engine's loader reads back: the top row first again.
TEST(BitmapFileTest, ReadsBackTopRowFirst) {
  std::vector<uint16_t> pixels(256 * 128, 0);
  pixels[0] = 0xF800;
  pixels[256 * 127 + 255] = 0x001F;
  std::vector<uint8_t> file;
  ASSERT_TRUE(WriteBitmap(256, 128, reinterpret_cast<const uint8_t*>(pixels.data()), 512, file));
  EXPECT_EQ(file.size(), kBitmapHeaderBytes + 256u * 128u * 2u);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeBmp(file, decoded), S_OK);
  EXPECT_EQ(decoded.Row(0)[2], 255);  // red
  EXPECT_EQ(decoded.Row(0)[0], 0);
  EXPECT_EQ(decoded.Row(127)[255 * 4], 255);  // blue
  EXPECT_EQ(decoded.Row(127)[255 * 4 + 2], 0);
}

TEST(BitmapFileTest, RefusesWhatCannotBeAPicture) {
  std::vector<uint8_t> file{1, 2, 3};
  const uint16_t pixel = 0;
  EXPECT_FALSE(WriteBitmap(0, 1, reinterpret_cast<const uint8_t*>(&pixel), 2, file));
  EXPECT_FALSE(WriteBitmap(1, 0, reinterpret_cast<const uint8_t*>(&pixel), 2, file));
  EXPECT_FALSE(WriteBitmap(1, 1, nullptr, 2, file));
  EXPECT_EQ(file, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
