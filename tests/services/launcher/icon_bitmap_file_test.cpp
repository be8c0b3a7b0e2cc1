// The block an icon reaches the engine in, byte by byte, and the alpha the
// engine reads back from it.
#include "services/launcher/icon_bitmap_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nuvex/image.h"
#include "tests/support/picture_fixture.h"

namespace {

using Velora::Services::Launcher::IconBitmapFile;
using velora::testing::Bgra;
using velora::testing::MakeBitmap;
using velora::testing::PixelAt;

// Reads four bytes as a little-endian value, the byte order of the bitmap header fields.
uint32_t Read32(const std::vector<uint8_t>& file, size_t at) {
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 | uint32_t{file[at + 3]} << 24;
}
// Reads two bytes as a little-endian value.
uint32_t Read16(const std::vector<uint8_t>& file, size_t at) {
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8;
}

// A 3 × 2 icon gives the 14-byte file header, the 40-byte info header and three 4-byte colour
// masks (66 bytes), then 3 × 2 pixels of 4 bytes each.
TEST(IconBitmapFileTest, HeadersAreTheBitFieldBitmapOfTheIconsSize) {
  const Bgra pixels[6] = {};
  const std::vector<uint8_t> file = IconBitmapFile(MakeBitmap(3, 2, pixels), MakeBitmap(3, 2, pixels));
  // 66 header bytes plus 24 pixel bytes, so the file's total size is 90, which is also the value
  // expected at offset 2.
  ASSERT_EQ(file.size(), 66u + 3 * 2 * 4);
  // The "BM" signature that opens every bitmap file.
  EXPECT_EQ(file[0], 0x42);
  EXPECT_EQ(file[1], 0x4D);
  // Offset and expected value of each header field: pixel data at 66, width 3, a positive height
  // of 2 (bottom row first), 32 bits per pixel, compression 3 (bit fields), 24 bytes of image,
  // then the red, green and blue masks.
  const struct {
    size_t offset;
    uint32_t value;
    bool word;  // 16 bits
  } fields[] = {{2, 66 + 24, false},
                {6, 0, false},
                {10, 66, false},
                {14, 40, false},
                {18, 3, false},
                {22, 2, false},
                {26, 1, true},
                {28, 32, true},
                {30, 3, false},
                {34, 24, false},
                {38, 0, false},
                {42, 0, false},
                {46, 0, false},
                {50, 0, false},
                {54, 0x00FF0000, false},
                {58, 0x0000FF00, false},
                {62, 0x000000FF, false}};
  // Each field is checked on its own, and a mismatch reports its offset.
  for (const auto& field : fields) {
    EXPECT_EQ(field.word ? Read16(file, field.offset) : Read32(file, field.offset), field.value) << field.offset;
  }
}

// One 2 × 2 picture and the 16 bytes the block must hold for it.
struct AlphaCase {
  const char* label;
  std::vector<Bgra> picture;        // 2 × 2, top row first
  std::vector<uint8_t> blockBytes;  // from offset 66: bottom row first, B G R A
};

class IconAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

// The same bitmap serves as both colour and mask, so the mask's alpha is the picture's own.
TEST_P(IconAlphaTest, TransparentPixelsGetAlphaZeroTheRestFull) {
  const auto bitmap = MakeBitmap(2, 2, GetParam().picture.data());
  const std::vector<uint8_t> file = IconBitmapFile(bitmap, bitmap);
  // With rows stored bottom first, the block begins with the bottom-left pixel 7,8,9 and ends with
  // the top-right pixel 4,5,6.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 66, file.end()), GetParam().blockBytes);
  nuvex::Image image;
  // The engine must accept the whole file, headers included, as an image.
  ASSERT_TRUE(image.LoadMemory(file.data(), file.size()));
  // Engine rows are stored bottom first, as the block holds them.
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t x = 0; x < 2; ++x) {
      // Each row is 2 pixels of 4 bytes, so pixel (x, row) starts at row * 8 + x * 4 in the block.
      const size_t at = static_cast<size_t>(row * 8 + x * 4);
      const Bgra expected{GetParam().blockBytes[at],
                          GetParam().blockBytes[at + 1],
                          GetParam().blockBytes[at + 2],
                          GetParam().blockBytes[at + 3]};
      // The engine's row index is compared straight with the block's order, with no flip.
      EXPECT_EQ(PixelAt(image.GetPixels(), x, row), expected) << x << "," << row;
    }
  }
}

// In the mixed case, alpha 1 and 128 both become 255 and only 0 stays 0; e.g. the bottom-left
// {7,8,9,128} is written as 7,8,9,255.
INSTANTIATE_TEST_SUITE_P(Icons, IconAlphaTest,
                         ::testing::Values(AlphaCase{"Transparent",
                                                     {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}},
                                                     {7, 8, 9, 0, 10, 11, 12, 0, 1, 2, 3, 0, 4, 5, 6, 0}},
                                           AlphaCase{
                                               "Opaque",
                                               {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}},
                                               {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
                                           AlphaCase{"MixedPartialAlphaIsOpaque",
                                                     {{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 128}, {10, 11, 12, 0}},
                                                     {7, 8, 9, 255, 10, 11, 12, 0, 1, 2, 3, 0, 4, 5, 6, 255}}),
                         [](const ::testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.label); });

// Rows are done a block of pixels at a time and the rest one by one: widths
// below, at and across a block's end, alpha taken from the mask, never from
// the colour picture.
TEST(IconRowsTest, EveryWidthTakesItsAlphaFromTheMaskAndItsColourAsDrawn) {
  // Each width is written into a fresh buffer and checked on its own.
  for (const int32_t width : {1, 7, 8, 9, 16, 19}) {
    std::vector<Bgra> colour, mask;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // With x below 19, the seeds of row 0 (0 to 18) and row 1 (64 to 82) never meet, and seed
        // + 2 stays within a byte.
        const auto seed = static_cast<uint8_t>(y * 64 + x);
        // The colour's alpha is the opposite of the mask's, so that taking
        // the wrong one shows.
        const uint8_t maskAlpha = x % 3 == 0 ? 0 : (x % 3 == 1 ? 1 : 200);
        colour.push_back({seed,
                          static_cast<uint8_t>(seed + 1),
                          static_cast<uint8_t>(seed + 2),
                          static_cast<uint8_t>(maskAlpha == 0 ? 255 : 0)});
        // The mask's colour bytes are the same for every pixel, so only its alpha can carry
        // per-pixel information.
        mask.push_back({9, 9, 9, maskAlpha});
      }
    }
    // Four spare bytes past the two rows are pre-filled with 0xEE so that a write beyond the rows
    // shows.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * 2 * 4 + 4, 0xEE);
    Velora::Services::Launcher::WriteIconRows(
        MakeBitmap(width, 2, colour.data()), MakeBitmap(width, 2, mask.data()), rows.data());
    for (int32_t row = 0; row < 2; ++row) {
      // Output row 0 holds picture row 1, and output row 1 holds picture row 0.
      const int32_t y = 1 - row;  // bottom row first
      for (int32_t x = 0; x < width; ++x) {
        const auto seed = static_cast<uint8_t>(y * 64 + x);
        const size_t at = static_cast<size_t>((row * width + x) * 4);
        const Bgra written{rows[at], rows[at + 1], rows[at + 2], rows[at + 3]};
        const Bgra expected{seed,
                            static_cast<uint8_t>(seed + 1),
                            static_cast<uint8_t>(seed + 2),
                            static_cast<uint8_t>(x % 3 == 0 ? 0 : 255)};
        EXPECT_EQ(written, expected) << "width " << width << " at " << x << "," << row;
      }
    }
    // Checks the first spare byte, the one an overrun of the last row would reach first.
    EXPECT_EQ(rows[rows.size() - 4], 0xEE) << "width " << width << ": nothing written past the rows";
  }
}

}  // namespace
