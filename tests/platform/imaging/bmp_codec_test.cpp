// Bitmap files of every depth and both row orders, written byte by byte
// here, and the damaged ones the decoder must refuse.
#include "platform/imaging/bmp_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// Bgra holds blue, green, red and alpha in that order, so kRed is {0, 0, 255, 255}. Every channel
// is 0 or 255, so the packed depths keep these colours exactly.
constexpr Bgra kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255};
constexpr Bgra kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kYellow{0, 255, 255, 255};

// 3 × 2 as seen, top row first.
const std::vector<Bgra> kSix = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};
// Only white and black are used, so the picture fits the two-entry palette of the 1-bit cases.
const std::vector<Bgra> kTwoTone = {kWhite, kBlack, kWhite, kBlack, kBlack, kWhite};

// Writes little-endian: 0x1234 appends 0x34, then 0x12. Bits above 16 are dropped by the byte
// casts.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half is written first, so 40 becomes 28 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct BmpLayout {
  uint16_t bits;
  uint32_t compression = 0;
  // The masks count toward the pixel offset at 4 bytes each.
  std::vector<uint32_t> masks;  // written after a 40-byte header
  std::vector<Bgra> palette;    // 4 bytes an entry
  // Written as a negative height, with rows then stored top row first.
  bool topDown = false;
  // Gives a palette index at up to 8 bits and a packed value at 16 bits and above.
  std::function<uint32_t(const Bgra&)> word;  // a pixel's index or packed value
};

// Writes a 14-byte file header, a 40-byte info header, the masks, the palette, then the rows. The
// defaults of 3 × 2 match kSix.
std::vector<uint8_t> MakeBmp(const BmpLayout& layout, const std::vector<Bgra>& pixels, int32_t width = 3,
                             int32_t height = 2) {
  // Rows are rounded up to 4 bytes. At 24 bits, width 3 gives (72 + 31) / 32 * 4 = 12 bytes. At 1
  // bit it gives (3 + 31) / 32 * 4 = 4 bytes.
  const size_t stride = (static_cast<size_t>(width) * layout.bits + 31) / 32 * 4;
  // For example, 16-bit bit fields give 54 + 3 * 4 = 66, and the 8-bit case with six palette
  // entries gives 54 + 24 = 78.
  const uint32_t offset = static_cast<uint32_t>(14 + 40 + layout.masks.size() * 4 + layout.palette.size() * 4);
  std::vector<uint8_t> out = {'B', 'M'};
  // The file size is the offset plus stride * height, so a 24-bit 3 × 2 file is 54 + 24 = 78
  // bytes.
  Put32(out, offset + static_cast<uint32_t>(stride) * static_cast<uint32_t>(height));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // A height of -2 cast to uint32_t is written as FE FF FF FF.
  Put32(out, static_cast<uint32_t>(layout.topDown ? -height : height));
  Put16(out, 1);
  Put16(out, layout.bits);
  Put32(out, layout.compression);
  // The image size and both resolutions are written as zero.
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  // The colours-used field is the palette size, which is 0 for the direct-colour depths.
  Put32(out, static_cast<uint32_t>(layout.palette.size()));
  Put32(out, 0);
  for (const uint32_t mask : layout.masks) Put32(out, mask);
  // Each palette entry is stored as blue, green, red, then a zero byte.
  for (const Bgra& entry : layout.palette) out.insert(out.end(), {entry.b, entry.g, entry.r, 0});
  for (int32_t stored = 0; stored < height; ++stored) {
    // When the file is bottom-up, stored row 0 holds y = height - 1. With height 2, that is y = 1.
    const int32_t y = layout.topDown ? stored : height - 1 - stored;
    // The row starts zero-filled, so the padding bytes and the bits OR'ed in below start at 0.
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t w = layout.word(pixels[static_cast<size_t>(y * width + x)]);
      const size_t bit = static_cast<size_t>(x) * layout.bits;
      if (layout.bits < 8) {
        // Pixels narrower than a byte are packed from the high bits. At 4 bits, x = 0 shifts by 4
        // into the high nibble and x = 1 shifts by 0. At 1 bit, x = 2 shifts by 8 - 1 - 2 = 5.
        row[bit / 8] |= static_cast<uint8_t>(w << (8 - layout.bits - bit % 8));
      } else {
        // Wider values go in little-endian over bits / 8 bytes. For bgr, blue is written first,
        // and at 32 bits the fourth byte is 0.
        for (size_t b = 0; b < layout.bits / 8u; ++b) row[bit / 8 + b] = static_cast<uint8_t>(w >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The palette is captured by value, so the lambda still works after the caller's vector is gone.
// It returns the first matching index, or 0 when the pixel is absent.
std::function<uint32_t(const Bgra&)> IndexIn(const std::vector<Bgra>& palette) {
  return [palette](const Bgra& p) {
    for (size_t i = 0; i < palette.size(); ++i) {
      if (palette[i] == p) return static_cast<uint32_t>(i);
    }
    return 0u;
  };
}

// Channels of 0 or 255 only, so that every packing keeps them exactly.
std::function<uint32_t(const Bgra&)> Packed(int red, int green, int blue) {
  // A channel of 255 fills its field with ones and any other value gives 0. Red sits above green,
  // which sits above blue. For 5-6-5, red is 0x1F << 11 = 0xF800, matching the first mask.
  return [=](const Bgra& p) {
    const auto field = [](uint8_t value, int bits) { return value == 255 ? (1u << bits) - 1 : 0u; };
    return field(p.r, red) << (green + blue) | field(p.g, green) << blue | field(p.b, blue);
  };
}

TEST(BmpDecoder, EveryDepthAndBothRowOrders) {
  const std::vector<Bgra> two = {kBlack, kWhite};
  // The first six entries are kSix, padded to sixteen with black. IndexIn therefore maps black to
  // index 4, its first match.
  const std::vector<Bgra> sixteen = {kRed,
                                     kGreen,
                                     kBlue,
                                     kWhite,
                                     kBlack,
                                     kYellow,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack,
                                     kBlack};
  // Blue goes in the low byte and red in bits 16 to 23, leaving the top byte 0 for the 32-bit
  // cases.
  const auto bgr = [](const Bgra& p) { return uint32_t{p.b} | uint32_t{p.g} << 8 | uint32_t{p.r} << 16; };
  const struct {
    const char* name;
    BmpLayout layout;
    const std::vector<Bgra>* picture;
  } cases[] = {
      {"1-bit bottom-up", {1, 0, {}, two, false, IndexIn(two)}, &kTwoTone},
      {"1-bit top-down", {1, 0, {}, two, true, IndexIn(two)}, &kTwoTone},
      {"4-bit top-down", {4, 0, {}, sixteen, true, IndexIn(sixteen)}, &kSix},
      {"8-bit bottom-up", {8, 0, {}, kSix, false, IndexIn(kSix)}, &kSix},
      {"16-bit 5-5-5 without fields", {16, 0, {}, {}, false, Packed(5, 5, 5)}, &kSix},
      {"16-bit 5-6-5 bit fields bottom-up", {16, 3, {0xF800, 0x07E0, 0x001F}, {}, false, Packed(5, 6, 5)}, &kSix},
      {"16-bit 5-6-5 bit fields top-down", {16, 3, {0xF800, 0x07E0, 0x001F}, {}, true, Packed(5, 6, 5)}, &kSix},
      {"24-bit bottom-up", {24, 0, {}, {}, false, bgr}, &kSix},
      {"24-bit top-down", {24, 0, {}, {}, true, bgr}, &kSix},
      {"32-bit", {32, 0, {}, {}, false, bgr}, &kSix},
      {"32-bit bit fields", {32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, true, bgr}, &kSix},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = MakeBmp(c.layout, *c.picture);
    imaging::Size size;
    // The size is read from the header on its own, before a full decode of the same bytes.
    ASSERT_EQ(imaging::ReadImageSize(file, size), S_OK) << c.name;
    EXPECT_EQ(size, (imaging::Size{3, 2})) << c.name;
    imaging::Bitmap decoded;
    ASSERT_EQ(imaging::DecodeImage(file, decoded), S_OK) << c.name;
    ASSERT_EQ(decoded.GetSize(), (imaging::Size{3, 2})) << c.name;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        // Expected pixels are indexed top row first, so bottom-up files pass only if the decoder
        // flips them.
        EXPECT_EQ(PixelAt(decoded, x, y), (*c.picture)[static_cast<size_t>(y * 3 + x)])
            << c.name << " " << x << "," << y;
      }
    }
  }
}

// The top byte of a 32-bit pixel is kept as alpha only when the file uses bit fields and Alpha is
// requested. In every other case, alpha comes back as 255 while the colour channels stay exact.
TEST(BmpDecoder, TheFreeTopByteIsAlphaOnlyWhenAsked) {
  // The alphas mix 0, 9 and 255, so a kept alpha cannot be mistaken for one forced to opaque.
  const std::vector<Bgra> clear = {
      {1, 2, 3, 0}, {4, 5, 6, 9}, {7, 8, 9, 255}, {1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
  // Alpha is placed in bits 24 to 31, the byte the three masks leave free.
  const auto bgra = [](const Bgra& p) {
    return uint32_t{p.b} | uint32_t{p.g} << 8 | uint32_t{p.r} << 16 | uint32_t{p.a} << 24;
  };
  const struct {
    const char* name;
    BmpLayout layout;
    imaging::BmpFreeTopByte topByte;
    bool alphaKept;
  } cases[] = {
      {"fields, asked", {32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, false, bgra}, imaging::BmpFreeTopByte::Alpha, true},
      {"fields, not asked",
       {32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, false, bgra},
       imaging::BmpFreeTopByte::Ignored,
       false},
      {"no fields, asked", {32, 0, {}, {}, false, bgra}, imaging::BmpFreeTopByte::Alpha, false},
  };
  for (const auto& c : cases) {
    imaging::Bitmap decoded;
    // DecodeBmp is called directly, since that is the only way to pass the top-byte choice.
    ASSERT_EQ(imaging::DecodeBmp(MakeBmp(c.layout, clear), decoded, c.topByte), S_OK) << c.name;
    for (int32_t i = 0; i < 6; ++i) {
      const Bgra expected = clear[static_cast<size_t>(i)];
      // Index i maps to x = i % 3 and y = i / 3, the same order as clear.
      EXPECT_EQ(PixelAt(decoded, i % 3, i / 3),
                (Bgra{expected.b, expected.g, expected.r, c.alphaKept ? expected.a : uint8_t{255}}))
          << c.name << " " << i;
    }
  }
}

// Each case patches a copy of one good 24-bit file. Every case must return its error and leave the
// prepared 4 × 2 target unchanged.
TEST(BmpDecoder, RefusesDamagedFilesAndLeavesTheTarget) {
  const auto bgr = [](const Bgra& p) { return uint32_t{p.b} | uint32_t{p.g} << 8 | uint32_t{p.r} << 16; };
  const std::vector<uint8_t> good = MakeBmp({24, 0, {}, {}, false, bgr}, kSix);
  // Overwrites bytes in place, starting at the given file offset. The pieces used patch the pixel
  // offset (10), header size (14), width (18), height (22), bit depth (28) and compression (30).
  const auto patched = [&good](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    return copy;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    HRESULT expected;
  } cases[] = {
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), E_FAIL},
      {"only the file header", std::vector<uint8_t>(good.begin(), good.begin() + 14), E_FAIL},
      {"width 0", patched(18, {0, 0, 0, 0}), E_FAIL},
      {"height 0", patched(22, {0, 0, 0, 0}), E_FAIL},
      {"run-length compressed", patched(30, {1, 0, 0, 0}), E_FAIL},
      {"2 bits a pixel", patched(28, {2, 0}), E_FAIL},
      {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0, 0}), E_FAIL},
      {"65536 × 65536, refused before allocating", patched(18, {0, 0, 1, 0, 0, 0, 1, 0}), E_OUTOFMEMORY},
      {"header size 20", patched(14, {20, 0, 0, 0}), E_FAIL},
  };
  for (const auto& c : cases) {
    imaging::Bitmap target = FourByTwo();
    EXPECT_EQ(imaging::DecodeImage(c.data, target), c.expected) << c.name;
    EXPECT_EQ(target.GetSize(), (imaging::Size{4, 2})) << c.name;
  }
}

// The encoded file decodes back to the same colours, but with every alpha forced to 255.
TEST(BmpEncoder, WritesWhatTheDecoderReadsBackWithoutAlpha) {
  std::vector<uint8_t> file;
  ASSERT_EQ(imaging::Encode(FourByTwo(), imaging::Codec::Bmp, {}, file), S_OK);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(file, decoded), S_OK);
  ASSERT_EQ(decoded.GetSize(), (imaging::Size{4, 2}));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      Bgra expected = kFourByTwo[static_cast<size_t>(y * 4 + x)];
      expected.a = 255;
      EXPECT_EQ(PixelAt(decoded, x, y), expected) << x << "," << y;
    }
  }
  // BMP refuses any quality parameter with E_INVALIDARG.
  EXPECT_EQ(imaging::Encode(FourByTwo(), imaging::Codec::Bmp, {50}, file), E_INVALIDARG);
}

}  // namespace
}  // namespace velora::testing
