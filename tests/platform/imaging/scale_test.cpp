/*
 * Checks the picture scaling helpers and the bitmap they work on. FitInside computes a
 * proportional size, ScaleBilinear resamples into an output bitmap, and ScaleToFit chains the two.
 * Bitmap creation is checked against its size limits, and LockBits for how rows are laid out.
 */
#include <gtest/gtest.h>

#include "platform/imaging/scale.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// FitInside multiplies both sides by the smaller box/picture ratio and truncates. For 300×200 into
// 512×512 the factors are 1.707 and 2.56, so the height is 200 × 1.707 = 341.3, which becomes 341.
TEST(ImagingScale, FitInsideKeepsTheProportionsWithTheSmallerFactor) {
  const struct {
    imaging::Size picture, box, expected;
  } cases[] = {
      {{2000, 1000}, {512, 512}, {512, 256}},
      {{1000, 2000}, {512, 512}, {256, 512}},
      {{300, 200}, {512, 512}, {512, 341}},  // enlarges: fitting is not clamping
      {{100, 50}, {512, 512}, {512, 256}},   // 50 × (float)5.12 is 255.99… unless the product is a float too
      {{640, 480}, {160, 160}, {160, 120}},
      {{3, 7}, {10, 10}, {4, 10}},        // 3 × (10/7) = 4.28 truncated
      {{1000, 1}, {10, 10}, {10, 0}},     // truncates to nothing
      {{400, 400}, {100, 50}, {50, 50}},  // the height limits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imaging::FitInside(c.picture, c.box), c.expected)
        << c.picture.width << "x" << c.picture.height << " into " << c.box.width << "x" << c.box.height;
  }
}

// The expected values fit sampling at pixel centres with the edges clamped. Output x = 1 falls at
// source 0.25, so 0.25 × 255 = 63.75 rounds to 64; x = 2 falls at 0.75, giving 191.25 and so 191.
TEST(ImagingScale, BilinearEnlargingBlendsNeighbours) {
  const Bgra row[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  imaging::Bitmap scaled;
  ASSERT_EQ(imaging::ScaleBilinear(MakeBitmap(2, 1, row), {4, 1}, scaled), S_OK);
  const uint8_t expected[4] = {0, 64, 191, 255};
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelAt(scaled, x, 0), (Bgra{expected[x], expected[x], expected[x], 255})) << x;
  }
}

TEST(ImagingScale, HalvingAveragesEachTwoByTwoBlockPerChannel) {
  imaging::Bitmap scaled;
  ASSERT_EQ(imaging::ScaleBilinear(FourByTwo(), {2, 1}, scaled), S_OK);
  ASSERT_EQ(scaled.GetSize(), (imaging::Size{2, 1}));
  // red, green, black, grey -> (0+0+0+128)/4, (0+255+0+128)/4, (255+0+0+128)/4
  EXPECT_EQ(PixelAt(scaled, 0, 0), (Bgra{32, 96, 96, 255}));
  // blue, white, yellow, magenta at alpha 128 -> alpha (255·3+128)/4 = 223.25
  EXPECT_EQ(PixelAt(scaled, 1, 0), (Bgra{191, 128, 191, 223}));
}

// Odd sizes on both axes check that a one-to-one scale copies every pixel without blending.
TEST(ImagingScale, SameSizeIsAnExactCopy) {
  const imaging::Bitmap source = Gradient(37, 11);
  imaging::Bitmap copy;
  ASSERT_EQ(imaging::ScaleBilinear(source, source.GetSize(), copy), S_OK);
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(PixelAt(copy, x, y), PixelAt(source, x, y));
  }
}

// The output starts as a 4×2 bitmap, so the last check can show that no failing call touched it.
TEST(ImagingScale, RefusesEmptySourcesAndSizes) {
  imaging::Bitmap out = FourByTwo();
  EXPECT_EQ(imaging::ScaleBilinear(imaging::Bitmap(), {2, 2}, out), E_FAIL);
  EXPECT_EQ(imaging::ScaleBilinear(FourByTwo(), {0, 2}, out), E_INVALIDARG);
  EXPECT_EQ(imaging::ScaleBilinear(FourByTwo(), {2, -1}, out), E_INVALIDARG);
  // 1000×1 fits 10×10 as 10×0 (see the first test), and that empty size is refused just like a
  // zero passed directly.
  EXPECT_EQ(imaging::ScaleToFit(Gradient(1000, 1), {10, 10}, out), E_INVALIDARG);
  EXPECT_EQ(out.GetSize(), (imaging::Size{4, 2}));
}

// The factors are 16/64 = 0.25 and 16/32 = 0.5, and the smaller one gives 16×8.
TEST(ImagingScale, ScaleToFitUsesTheFittedSize) {
  imaging::Bitmap scaled;
  ASSERT_EQ(imaging::ScaleToFit(Gradient(64, 32), {16, 16}, scaled), S_OK);
  EXPECT_EQ(scaled.GetSize(), (imaging::Size{16, 8}));
}

// 8192×8193 at four bytes per pixel is 268,468,224 bytes, one row more than 8192×8192. Both
// oversized cases must fail with E_OUTOFMEMORY rather than E_INVALIDARG.
TEST(ImagingBitmap, CreateRefusesEmptyAndOversizedPictures) {
  const struct {
    int32_t width, height;
    HRESULT expected;
  } cases[] = {
      {1, 1, S_OK},
      {0, 5, E_INVALIDARG},
      {5, 0, E_INVALIDARG},
      {-1, 5, E_INVALIDARG},
      {65535, 65535, E_OUTOFMEMORY},
      {8192, 8193, E_OUTOFMEMORY},
  };
  // Copying refuses the same before it reads a row: only one pixel is there.
  const uint8_t pixel[4] = {1, 2, 3, 4};
  for (const auto& c : cases) {
    imaging::Bitmap bitmap;
    EXPECT_EQ(bitmap.Create(c.width, c.height), c.expected) << c.width << "x" << c.height;
    // A failed Create must leave the bitmap empty, and a successful one must not.
    EXPECT_EQ(bitmap.IsEmpty(), FAILED(c.expected));
    imaging::Bitmap copied;
    EXPECT_EQ(copied.CreateFrom(c.width, c.height, pixel, int64_t{c.width} * 4), c.expected)
        << c.width << "x" << c.height;
    EXPECT_EQ(copied.IsEmpty(), FAILED(c.expected));
  }
}

TEST(ImagingBitmap, CreateFromRefusesMissingOrNarrowRows) {
  const uint8_t pixels[16] = {};
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.CreateFrom(2, 2, nullptr, 8), E_INVALIDARG);
  EXPECT_EQ(bitmap.CreateFrom(2, 2, pixels, 7), E_INVALIDARG);
  EXPECT_TRUE(bitmap.IsEmpty());
}

// kFourByTwo is listed row by row, so row 1, column 1 is entry 4 + 1 = 5. It is read at scan0 plus
// one stride plus one 4-byte pixel.
TEST(ImagingBitmap, LockBitsHandsOutRowsStrideApart) {
  const imaging::Bitmap bitmap = FourByTwo();
  const imaging::BitmapData data = bitmap.LockBits();
  EXPECT_EQ(data.width, 4);
  EXPECT_EQ(data.height, 2);
  ASSERT_EQ(data.stride, bitmap.Stride());
  Bgra second{};
  std::memcpy(&second, data.scan0 + data.stride + 4, 4);
  EXPECT_EQ(second, kFourByTwo[5]);
  EXPECT_EQ(imaging::Bitmap().LockBits().scan0, nullptr);
}

}  // namespace
}  // namespace velora::testing
