/*
 * Tests nuvex::Image, which keeps its pixels bottom row first: loading from files, raw memory and
 * bitmap files held in memory, the edits, and textures made from images. Seen reads a pixel by its
 * row from the top, and Loaded fills an image from a test bitmap in the stored bottom-first order,
 * so expectations read the way the picture looks. The failure cases expect a refused load or edit
 * to leave the earlier picture as it was.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/nuvex/image.h"
#include "platform/nuvex/texture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// The picture's pixel at (x, y from the top) of an engine image, stored bottom row first.
Bgra Seen(const nuvex::Image& image, int32_t x, int32_t y) {
  // Row y from the top is stored row height - 1 - y; in a 2-row image the top row is stored row 1.
  return PixelAt(image.GetPixels(), x, image.GetHeight() - 1 - y);
}

nuvex::Image Loaded(const imaging::Bitmap& picture) {
  nuvex::Image image;
  const imaging::BitmapData bits = picture.LockBits();
  // LoadMemory keeps the rows in the order given, here top first, so FlipVertical turns them into
  // the bottom-first order LoadFile gives.
  EXPECT_TRUE(image.LoadMemory(bits.scan0, bits.width, bits.height, 32, bits.stride));
  image.FlipVertical();
  return image;
}

class EngineImage : public DeviceTest {};

TEST_F(EngineImage, LoadFileStoresTheBottomRowFirst) {
  WritePicture(u"\\Images\\four.png", FourByTwo());
  nuvex::Image image;
  ASSERT_TRUE(image.LoadFile(u"\\Images\\four.png"));
  ASSERT_EQ(image.GetWidth(), 4);
  ASSERT_EQ(image.GetHeight(), 2);
  // kFourByTwo lists the picture top row first, four to a row, so entry 4 opens the bottom row,
  // which is stored first.
  EXPECT_EQ(PixelAt(image.GetPixels(), 0, 0), kFourByTwo[4]);
  EXPECT_EQ(PixelAt(image.GetPixels(), 0, 1), kFourByTwo[0]);
}

TEST_F(EngineImage, AFailedLoadKeepsTheEarlierPicture) {
  WriteHostFileBytes(u"\\Images\\bad.png", "not a picture");
  nuvex::Image image = Loaded(FourByTwo());
  EXPECT_FALSE(image.LoadFile(u"\\Images\\bad.png"));
  EXPECT_FALSE(image.LoadFile(u"\\Images\\missing.png"));
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(Seen(image, 1, 0), kFourByTwo[1]);
}

TEST(EngineImageMemory, LoadMemoryHonoursTheStride) {
  // Two rows of 2 pixels, each row padded to 12 bytes with bytes that must not show.
  std::vector<uint8_t> bits = {1, 2,  3,  4,  5,  6,  7,  8,  0xEE, 0xEE, 0xEE, 0xEE,
                               9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
  nuvex::Image image;
  // Pixel (1, 0) is bytes 5 to 8; row 1 starts 12 bytes in, at the byte holding 9, past the
  // padding. The memory rows keep their order here, since nothing is flipped.
  ASSERT_TRUE(image.LoadMemory(bits.data(), 2, 2, 32, 12));
  EXPECT_EQ(PixelAt(image.GetPixels(), 1, 0), (Bgra{5, 6, 7, 8}));
  EXPECT_EQ(PixelAt(image.GetPixels(), 0, 1), (Bgra{9, 10, 11, 12}));
}

TEST(EngineImageMemory, LoadMemoryRefusesWhatItCannotHold) {
  const std::vector<uint8_t> bits(64, 7);
  // Null bits, a 24-bit depth, zero width, zero height, and a stride of 4 bytes, less than the 8
  // two 32-bit pixels take; each must be refused and leave the 4-wide picture.
  const struct {
    const void* bits;
    int32_t width, height, depth, stride;
  } cases[] = {
      {nullptr, 2, 2, 32, 0},
      {bits.data(), 2, 2, 24, 0},
      {bits.data(), 0, 2, 32, 0},
      {bits.data(), 2, 0, 32, 0},
      {bits.data(), 2, 2, 32, 4},
  };
  for (const auto& c : cases) {
    nuvex::Image image = Loaded(FourByTwo());
    EXPECT_FALSE(image.LoadMemory(c.bits, c.width, c.height, c.depth, c.stride))
        << c.width << "x" << c.height << " depth " << c.depth << " stride " << c.stride;
    EXPECT_EQ(image.GetWidth(), 4);
  }
}

TEST(EngineImageEdit, FlipVerticalReversesTheRows) {
  const imaging::Bitmap picture = Gradient(3, 5);
  nuvex::Image image;
  const imaging::BitmapData bits = picture.LockBits();
  ASSERT_TRUE(image.LoadMemory(bits.scan0, 3, 5, 32));
  image.FlipVertical();
  // Stored row y must hold picture row 4 - y: stored row 0 gets the last row, stored row 4 the
  // first.
  for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(PixelAt(image.GetPixels(), 2, y), PixelAt(picture, 2, 4 - y)) << y;
}

TEST(EngineImageEdit, CropTakesTheRectangleAsSeenFromTheTopLeft) {
  nuvex::Image image = Loaded(Gradient(10, 6));
  // The 3 × 2 rectangle at (2, 1) is placed from the top-left, so its corners are the picture's
  // pixels at (2, 1) and (4, 2).
  ASSERT_TRUE(image.Crop(2, 1, 3, 2));
  ASSERT_EQ(image.GetWidth(), 3);
  ASSERT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(Seen(image, 0, 0), (Bgra{2, 1, 3, 255}));
  EXPECT_EQ(Seen(image, 2, 1), (Bgra{4, 2, 6, 255}));
}

TEST(EngineImageEdit, CropOutsideThePictureChangesNothing) {
  // Negative corners, rectangles running past the right or bottom edge (9 + 2 > 10, 5 + 2 > 6),
  // zero width, and a rectangle wider than the picture.
  const struct {
    int32_t x, y, width, height;
  } cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {9, 0, 2, 2}, {0, 5, 2, 2}, {0, 0, 0, 2}, {0, 0, 11, 6}};
  for (const auto& c : cases) {
    nuvex::Image image = Loaded(Gradient(10, 6));
    EXPECT_FALSE(image.Crop(c.x, c.y, c.width, c.height)) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetHeight(), 6);
  }
  nuvex::Image empty;
  EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
}

TEST(EngineImageEdit, ResizeAndRescaleForTexture) {
  nuvex::Image image = Loaded(FourByTwo());
  ASSERT_TRUE(image.Resize(2, 1));
  EXPECT_EQ(Seen(image, 0, 0), (Bgra{32, 96, 96, 255}));
  EXPECT_FALSE(image.Resize(0, 1));
  EXPECT_EQ(image.GetWidth(), 2);

  // Each side goes up to the next power of two and sides that already are one stay: 3 × 5 becomes
  // 4 × 8, 17 × 2 becomes 32 × 2.
  const struct {
    int32_t width, height, textureWidth, textureHeight;
  } cases[] = {{3, 5, 4, 8}, {4, 8, 4, 8}, {1, 1, 1, 1}, {17, 2, 32, 2}};
  for (const auto& c : cases) {
    nuvex::Image picture = Loaded(Gradient(c.width, c.height));
    ASSERT_TRUE(picture.RescaleForTexture());
    EXPECT_EQ(picture.GetWidth(), c.textureWidth) << c.width << "x" << c.height;
    EXPECT_EQ(picture.GetHeight(), c.textureHeight) << c.width << "x" << c.height;
  }
  nuvex::Image empty;
  EXPECT_FALSE(empty.RescaleForTexture());
  EXPECT_FALSE(empty.Resize(2, 2));
}

TEST(EngineImageEdit, ResizeForTextureKeepsThePictureAtTheTextureOrigin) {
  // The same sizing, here by padding: 600 × 400 becomes 1024 × 512 and 100 × 30 becomes 128 × 32.
  const struct {
    int32_t width, height, textureWidth, textureHeight;
  } cases[] = {{600, 400, 1024, 512}, {100, 30, 128, 32}, {4, 8, 4, 8}, {1, 1, 1, 1}, {3, 5, 4, 8}};
  for (const auto& c : cases) {
    const imaging::Bitmap picture = Gradient(c.width, c.height);
    nuvex::Image image = Loaded(picture);
    ASSERT_TRUE(image.ResizeForTexture());
    ASSERT_EQ(image.GetWidth(), c.textureWidth) << c.width << "x" << c.height;
    ASSERT_EQ(image.GetHeight(), c.textureHeight) << c.width << "x" << c.height;
    // The picture fills the first stored rows and columns unscaled; the rest is transparent.
    for (const auto& [x, y] : {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}}) {
      // Stored (x, y) counts rows from the bottom, so it matches picture row height - 1 - y; the
      // four corners show the picture kept its size at the origin.
      EXPECT_EQ(PixelAt(image.GetPixels(), x, y), PixelAt(picture, x, c.height - 1 - y)) << c.width << "x" << c.height;
    }
    if (c.textureWidth > c.width) {
      // The first column past the picture, checked only when there is padding, must be all zeros.
      EXPECT_EQ(PixelAt(image.GetPixels(), c.width, 0), (Bgra{0, 0, 0, 0}));
    }
    if (c.textureHeight > c.height) {
      EXPECT_EQ(PixelAt(image.GetPixels(), 0, c.height), (Bgra{0, 0, 0, 0}));
    }
  }
  nuvex::Image empty;
  EXPECT_FALSE(empty.ResizeForTexture());
}

TEST(EngineImageMemory, LoadMemoryOfAFileInMemoryStoresTheBottomRowFirst) {
  // A 2 × 2 bitmap file of 16-bit 5-6-5 bit fields, rows bottom-up: red and
  // green at the top, blue and white at the bottom.
  const std::vector<uint8_t> file = {
      'B',  'M',  78,   0,    0,    0, 0, 0,    0,    0, 66, 0, 0, 0,                     // file header, pixels at 66
      40,   0,    0,    0,    2,    0, 0, 0,    2,    0, 0,  0, 1, 0, 16, 0, 3, 0, 0, 0,  // 2 × 2, 16 bits, bit fields
      8,    0,    0,    0,    0,    0, 0, 0,    0,    0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0x00,
      0xF8, 0,    0,    0xE0, 0x07, 0, 0, 0x1F, 0x00, 0, 0,  // red, green, blue masks
      0x1F, 0x00, 0xFF, 0xFF,                                // bottom row: blue, white
      0x00, 0xF8, 0xE0, 0x07,                                // top row: red, green
  };
  nuvex::Image image;
  ASSERT_TRUE(image.LoadMemory(file.data(), file.size()));
  ASSERT_EQ(image.GetWidth(), 2);
  // Bgra lists blue first, so the top-left red reads {0, 0, 255, 255} and the bottom-left blue
  // {255, 0, 0, 255}.
  EXPECT_EQ(Seen(image, 0, 0), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(Seen(image, 1, 0), (Bgra{0, 255, 0, 255}));
  EXPECT_EQ(Seen(image, 0, 1), (Bgra{255, 0, 0, 255}));
  EXPECT_EQ(Seen(image, 1, 1), (Bgra{255, 255, 255, 255}));
  // A damaged file keeps the earlier picture.
  EXPECT_FALSE(image.LoadMemory(file.data(), file.size() - 1));
  EXPECT_FALSE(image.LoadMemory(nullptr, 0));
  EXPECT_EQ(image.GetWidth(), 2);
}

TEST(EngineImageTexture, ATextureKeepsThePixelsOfItsMoment) {
  nuvex::Image image = Loaded(FourByTwo());
  // The texture is made before the image is flipped and cropped, yet it must still show the 4-wide
  // picture with its bottom-left pixel at stored (0, 0).
  const auto texture = image.CreateTexture();
  ASSERT_NE(texture, nullptr);
  image.FlipVertical();
  ASSERT_TRUE(image.Crop(0, 0, 1, 1));
  EXPECT_EQ(texture->GetWidth(), 4);
  EXPECT_EQ(PixelAt(texture->GetPixels(), 0, 0), kFourByTwo[4]);
  EXPECT_EQ(nuvex::Image().CreateTexture(), nullptr);
}

TEST_F(EngineImage, LoadTextureGivesPowerOfTwoSides) {
  WritePicture(u"\\Images\\g.png", Gradient(5, 3));
  // 5 × 3 becomes 8 × 4, and a file that isn't there gives null.
  const auto texture = nuvex::LoadTexture(u"\\Images\\g.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 8);
  EXPECT_EQ(texture->GetHeight(), 4);
  EXPECT_EQ(nuvex::LoadTexture(u"\\Images\\none.png"), nullptr);
}

}  // namespace
}  // namespace velora::testing
