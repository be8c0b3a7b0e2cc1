/*
 * Drives DeviceImagingKit end to end: pictures are encoded in memory, written to device paths,
 * then opened, turned, cropped and rendered into RGB565 targets whose pixels are checked. Every
 * block the kit allocates goes through the Allocate and Release hooks, which a global counter can
 * make fail. After each test the fixture resets that counter and checks that no session is left
 * open, so every test must Close what it opens. PNG and raw input are compared exactly; JPEG is
 * compared through Nearest.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/encoder.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "platform/imaging_kit/exif_writer.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace imaging_kit {
namespace {

using velora::testing::Bgra;

// Counts the allocations left before Allocate starts failing. -1 never fails; 0 fails this call
// and every later one, since it is never decremented; a positive count drops by one per
// allocation.
int gAllocationsBeforeFailure = -1;

void* Allocate(uint32_t size) {
  if (gAllocationsBeforeFailure == 0) return nullptr;
  if (gAllocationsBeforeFailure > 0) --gAllocationsBeforeFailure;
  return std::malloc(size);
}

void Release(void* block) { std::free(block); }

// Bgra stores blue, green, red and alpha in that order, so red has its 255 in the third byte.
constexpr Bgra kRed{0, 0, 255, 255};
constexpr Bgra kGreen{0, 255, 0, 255};
constexpr Bgra kBlue{255, 0, 0, 255};
constexpr Bgra kWhite{255, 255, 255, 255};

// RGB565 keeps red in the top five bits, green in the middle six and blue in the low five.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kGreen565 = 0x07E0;
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint16_t kWhite565 = 0xFFFF;

// Four quadrants: red top left, green top right, blue bottom left, white
// bottom right.
imaging::Bitmap Quadrants(int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Create(width, height), S_OK);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const Bgra pixel = y < height / 2 ? (right ? kGreen : kRed) : (right ? kWhite : kBlue);
      std::memcpy(bitmap.Row(y) + x * 4, &pixel, 4);
    }
  }
  return bitmap;
}

// The nearest of the four quadrant colours, so that JPEG's losses do not matter.
uint16_t Nearest(uint16_t pixel) {
  // Each channel is split at half its range. For 0xF800, r = 31 > 15 and g = b = 0, so the pixel
  // is red. A pixel with no bright channel gives 0, which matches no quadrant colour.
  const int r = pixel >> 11, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
  const bool red = r > 15, green = g > 31, blue = b > 15;
  if (red && green && blue) return kWhite565;
  if (red) return kRed565;
  if (green) return kGreen565;
  if (blue) return kBlue565;
  return 0;
}

std::vector<uint8_t> Encoded(const imaging::Bitmap& bitmap, imaging::Codec codec) {
  std::vector<uint8_t> bytes;
  imaging::EncoderParameters parameters;
  if (codec == imaging::Codec::Jpeg) parameters.quality = 95;
  EXPECT_EQ(imaging::Encode(bitmap, codec, parameters, bytes), S_OK);
  return bytes;
}

struct Target {
  // The buffer holds one uint16_t per pixel, and the memory length is its size in bytes. The
  // stride is width × 2, so rows carry no padding.
  Target(int32_t width, int32_t height) : pixels(static_cast<size_t>(width * height), 0) {
    memory = {static_cast<uint32_t>(pixels.size() * 2), reinterpret_cast<uint8_t*>(pixels.data())};
    description = {&memory, width, height, width * 2, kColorRgb565};
  }
  // Indexing row by row with description.width works only because the stride has no padding.
  uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * description.width + x)]; }
  std::vector<uint16_t> pixels;
  Memory memory;
  PixelDescription description;
};

class ImagingKitTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override {
    gAllocationsBeforeFailure = -1;
    // Any session a test leaves open makes this check fail.
    EXPECT_EQ(kit_.OpenSessionCount(), 0);
  }

  void WriteFile(const std::u16string& cePath, const std::vector<uint8_t>& bytes) {
    velora::testing::WriteHostFileBytes(cePath, std::string(bytes.begin(), bytes.end()));
  }

  // The kit is built with the test's hooks, so gAllocationsBeforeFailure governs every allocation
  // it makes.
  DeviceImagingKit kit_{{&Allocate, &Release}};
};

TEST_F(ImagingKitTest, TypeComesFromTheExtensionWithoutRegardToCase) {
  struct Case {
    std::u16string path;
    KitResult result;
    int32_t type;
  };
  const Case cases[] = {
      {u"\\a.jpg", kOk, kJpeg},
      {u"\\a.JPEG", kOk, kJpeg},
      {u"\\a.Png", kOk, kPng},
      {u"\\a.gif", kOk, kGif},
      {u"\\a.bmp", kOk, kBmp},
      {u"\\a.wbmp", kOk, kWbmp},
      {u"\\a.tif", kOk, kTiff},
      {u"\\a.TIFF", kOk, kTiff},
      {u"\\a.mp4", kErrorUnknownType, 0},
      {u"\\a", kErrorUnknownType, 0},
      {u"\\x.jpg\\a", kErrorUnknownType, 0},
  };
  for (const Case& c : cases) {
    int32_t type = 0;
    // Only the extension of the last path component counts, and its case is ignored; \x.jpg\a has
    // no extension. On failure, type is expected to read 0.
    EXPECT_EQ(kit_.FileTypeOf(c.path, type), c.result) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(type, c.type) << std::string(c.path.begin(), c.path.end());
  }
}

TEST_F(ImagingKitTest, ExifOrientationAndThumbnailAreReadBack) {
  const std::vector<uint8_t> thumbnail = Encoded(Quadrants(16, 12), imaging::Codec::Jpeg);
  std::vector<uint8_t> withExif;
  // The main picture gets orientation 6 and a 16×12 JPEG thumbnail. That size later tells the
  // thumbnail apart from the 64×48 main picture.
  ASSERT_EQ(InsertExif(Encoded(Quadrants(64, 48), imaging::Codec::Jpeg), {6, thumbnail}, withExif), S_OK);
  WriteFile(u"\\p.jpg", withExif);
  WriteFile(u"\\plain.jpg", Encoded(Quadrants(64, 48), imaging::Codec::Jpeg));

  int32_t orientation = 0;
  EXPECT_EQ(kit_.ReadExifOrientation(u"\\p.jpg", orientation), kOk);
  EXPECT_EQ(orientation, 6);
  EXPECT_EQ(kit_.ReadExifOrientation(u"\\plain.jpg", orientation), kErrorAbsent);
  // A file without EXIF and a file that does not exist both answer kErrorAbsent.
  EXPECT_EQ(kit_.ReadExifOrientation(u"\\missing.jpg", orientation), kErrorAbsent);

  Memory block;
  // The kit allocates block through its hooks and returns the thumbnail's exact bytes. The caller
  // releases it with FreeMemory.
  ASSERT_EQ(kit_.ReadExifThumbnail(u"\\p.jpg", block), kOk);
  EXPECT_EQ(std::vector<uint8_t>(block.data, block.data + block.length), thumbnail);
  Session* session = nullptr;
  ASSERT_EQ(kit_.OpenMemory({block.data, block.length}, kJpeg, session), kOk);
  ImageSize size;
  EXPECT_EQ(kit_.GetSize(session, size), kOk);
  EXPECT_EQ(size.width, 16);
  EXPECT_EQ(size.height, 12);
  // The session opened on the block is closed before the block is freed.
  kit_.Close(session);
  kit_.FreeMemory(block);
  EXPECT_EQ(kit_.ReadExifThumbnail(u"\\plain.jpg", block), kErrorAbsent);
  EXPECT_EQ(kit_.ReadVendorSegment(u"\\p.jpg"), kErrorAbsent);
}

// Each turn code puts the red top-left quadrant into another corner.
TEST_F(ImagingKitTest, QuarterTurnsMoveTheTopLeftCorner) {
  WriteFile(u"\\q.png", Encoded(Quadrants(40, 20), imaging::Codec::Png));
  struct Case {
    std::optional<int32_t> code;
    int32_t width, height;
    int32_t redX, redY;
  };
  // Red moves from (0,0) to the top right for kTurn90, the bottom right for kTurn180 and the
  // bottom left for kTurn270, so turns go clockwise. Turned targets swap width and height, so
  // nothing is cut.
  const Case cases[] = {
      {std::nullopt, 40, 20, 0, 0}, {kTurn90, 20, 40, 19, 0}, {kTurn180, 40, 20, 39, 19}, {kTurn270, 20, 40, 0, 39}};
  for (const Case& c : cases) {
    Session* session = nullptr;
    ASSERT_EQ(kit_.OpenFile(u"\\q.png", kPng, session), kOk);
    // A turn takes AddQuarterTurn, SetQuarterTurn and EndQuarterTurn in that order. SetQuarterTurn
    // without AddQuarterTurn is refused, as the argument test shows.
    if (c.code) {
      ASSERT_EQ(kit_.AddQuarterTurn(session), kOk);
      ASSERT_EQ(kit_.SetQuarterTurn(session, *c.code), kOk);
      ASSERT_EQ(kit_.EndQuarterTurn(session), kOk);
    }
    Target target(c.width, c.height);
    ASSERT_EQ(kit_.Render(session, target.description, 1), kOk);
    kit_.Close(session);
    EXPECT_EQ(target.At(c.redX, c.redY), kRed565) << (c.code ? *c.code : -1);
    // White, the bottom-right quadrant, lands in the corner opposite red in every case.
    EXPECT_EQ(target.At(c.width - 1 - c.redX, c.height - 1 - c.redY), kWhite565) << (c.code ? *c.code : -1);
  }
}

// The target is filled completely: the picture covers it, centred, and what
// overhangs is cut on both sides alike.
TEST_F(ImagingKitTest, RenderCoversTheTargetCentred) {
  imaging::Bitmap wide;
  ASSERT_EQ(wide.Create(300, 100), S_OK);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      const Bgra pixel = x < 100 ? kRed : (x < 200 ? kGreen : kBlue);
      std::memcpy(wide.Row(y) + x * 4, &pixel, 4);
    }
  }
  WriteFile(u"\\w.png", Encoded(wide, imaging::Codec::Png));
  Session* session = nullptr;
  ASSERT_EQ(kit_.OpenFile(u"\\w.png", kPng, session), kOk);
  Target target(50, 50);
  // Covering 50×50 scales by the larger factor, max(50/300, 50/100) = 0.5, giving 150×50. The 100
  // overhanging columns are cut 50 per side, leaving source columns 100 to 199, which are all
  // green.
  ASSERT_EQ(kit_.Render(session, target.description, 1), kOk);
  kit_.Close(session);
  for (int32_t y = 0; y < 50; y += 7) {
    for (int32_t x = 0; x < 50; x += 7) EXPECT_EQ(target.At(x, y), kGreen565) << x << "," << y;
  }
}

TEST_F(ImagingKitTest, CropRendersOnlyItsRectangleInTurnedCoordinates) {
  WriteFile(u"\\q.jpg", Encoded(Quadrants(400, 200), imaging::Codec::Jpeg));
  struct Case {
    std::optional<int32_t> code;
    int32_t x, y, width, height;
    uint16_t colour;
  };
  // With kTurn90 the 400×200 picture becomes 200×400, and crops are given in those turned
  // coordinates. Blue, first at the bottom left, ends at the top left, and red at the top right,
  // matching the turns test.
  const Case cases[] = {
      {std::nullopt, 200, 0, 200, 100, kGreen565},
      {std::nullopt, 0, 100, 200, 100, kBlue565},
      {kTurn90, 0, 0, 100, 200, kBlue565},
      {kTurn90, 100, 0, 100, 200, kRed565},
  };
  for (const Case& c : cases) {
    Session* session = nullptr;
    ASSERT_EQ(kit_.OpenFile(u"\\q.jpg", kJpeg, session), kOk);
    if (c.code) {
      ASSERT_EQ(kit_.AddQuarterTurn(session), kOk);
      ASSERT_EQ(kit_.SetQuarterTurn(session, *c.code), kOk);
    }
    ASSERT_EQ(kit_.AddCrop(session, c.x, c.y, c.width, c.height), kOk);
    Target target(32, 32);
    ASSERT_EQ(kit_.Render(session, target.description, 1), kOk);
    kit_.Close(session);
    // Ten diagonal samples are taken from the 32×32 target, and Nearest absorbs the JPEG error.
    for (int32_t i = 2; i < 30; i += 3) {
      EXPECT_EQ(Nearest(target.At(i, i)), c.colour) << c.x << "," << c.y << " at " << i;
    }
  }
}

TEST_F(ImagingKitTest, RefusedArgumentsLeaveTheSessionUsable) {
  WriteFile(u"\\q.png", Encoded(Quadrants(20, 20), imaging::Codec::Png));
  Session* session = nullptr;
  ASSERT_EQ(kit_.OpenFile(u"\\q.png", kPng, session), kOk);
  struct Crop {
    int32_t x, y, width, height;
    KitResult result;
  };
  // Only the 10×10 crop at the origin is expected to pass. At x = 11 a width of 10 runs past the
  // 20-pixel picture, and x = -1 and width 16384 are out of range.
  const Crop crops[] = {{0, 0, 10, 10, kOk},
                        {0, 0, 9, 10, kErrorArgument},
                        {0, 0, 10, 9, kErrorArgument},
                        {11, 0, 10, 10, kErrorArgument},
                        {-1, 0, 10, 10, kErrorArgument},
                        {0, 0, 16384, 10, kErrorArgument}};
  for (const Crop& c : crops) {
    EXPECT_EQ(kit_.AddCrop(session, c.x, c.y, c.width, c.height), c.result) << c.x << " " << c.width << " " << c.height;
  }
  // The session still answers after the refused crops. A turn code set before AddQuarterTurn is
  // refused with kErrorNoSession.
  EXPECT_EQ(kit_.SetQuarterTurn(session, kTurn90), kErrorNoSession) << "a code before its filter";
  struct Render {
    int32_t width, height, stride, format;
    KitResult result;
  };
  // The refused renders are zero width or height, width 16384, stride 0, true colour as a target
  // format, and stride 6, which is narrower than 4 pixels × 2 bytes. The final valid render shows
  // the session outlived them all.
  const Render renders[] = {{0, 4, 8, kColorRgb565, kErrorArgument},
                            {4, 0, 8, kColorRgb565, kErrorArgument},
                            {16384, 1, 32768, kColorRgb565, kErrorArgument},
                            {4, 4, 0, kColorRgb565, kErrorArgument},
                            {4, 4, 8, kColorTrueColour, kErrorArgument},
                            {4, 4, 6, kColorRgb565, kErrorArgument},
                            {4, 4, 8, kColorRgb565, kOk}};
  for (const Render& r : renders) {
    // The buffer has at least 1×1 pixels plus 64 spare, so a short buffer is never the cause of a
    // refusal.
    std::vector<uint16_t> pixels(static_cast<size_t>(std::max(r.width, 1) * std::max(r.height, 1) + 64), 0);
    Memory memory{static_cast<uint32_t>(pixels.size() * 2), reinterpret_cast<uint8_t*>(pixels.data())};
    EXPECT_EQ(kit_.Render(session, {&memory, r.width, r.height, r.stride, r.format}, 1), r.result)
        << r.width << "x" << r.height << " stride " << r.stride;
  }
  kit_.Close(session);
}

TEST_F(ImagingKitTest, FilesThatCannotBeOpenedGiveNoSession) {
  WriteFile(u"\\damaged.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
  WriteFile(u"\\text.png", {'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::u16string path;
    int32_t type;
    KitResult result;
  };
  // A missing file and a path climbing with .. both answer kErrorNotFound. A truncated JPEG header
  // and text named .png fail decoding, and type 7 is unknown.
  const Case cases[] = {{u"\\missing.png", kPng, kErrorNotFound},
                        {u"\\damaged.jpg", kJpeg, kErrorDecode},
                        {u"\\text.png", kPng, kErrorDecode},
                        {u"\\text.png", 7, kErrorUnknownType},
                        {u"\\..\\..\\etc\\passwd", kPng, kErrorNotFound}};
  for (const Case& c : cases) {
    Session* session = nullptr;
    EXPECT_EQ(kit_.OpenFile(c.path, c.type, session), c.result) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(session, nullptr);
  }
}

// 16-bit pixels are 5-6-5; deeper ones are B, G, R with or without a fourth
// byte, told apart by the stride.
TEST_F(ImagingKitTest, RawBitmapsOfEachDepthRenderTheirColours) {
  struct Case {
    int32_t format;
    int32_t bytesPerPixel;
    std::vector<uint8_t> pixel;
  };
  // Every case fills the picture with pure blue: 0x001F as little-endian bytes for 565, and B =
  // 255 for three and four bytes per pixel.
  const Case cases[] = {
      {kColorRgb565, 2, {0x1F, 0x00}}, {kColorTrueColour, 3, {255, 0, 0}}, {kColorTrueColour, 4, {255, 0, 0, 0}}};
  for (const Case& c : cases) {
    // Rows are padded to four bytes: 6 × 2 = 12, 6 × 3 = 18 → 20, and 6 × 4 = 24. The strides 20
    // and 24 are what tell the two true-colour cases apart.
    const int32_t width = 6, height = 4, stride = (width * c.bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(stride * height), 0);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x)
        std::memcpy(&bytes[static_cast<size_t>(y * stride + x * c.bytesPerPixel)], c.pixel.data(), c.pixel.size());
    }
    Memory memory{static_cast<uint32_t>(bytes.size()), bytes.data()};
    const PixelDescription raw{&memory, width, height, stride, c.format};
    Session* session = nullptr;
    ASSERT_EQ(kit_.OpenRawBitmap(&raw, session), kOk) << c.bytesPerPixel;
    // The 6×4 source is rendered into a 3×2 target, and both checked corners must be blue.
    Target target(3, 2);
    ASSERT_EQ(kit_.Render(session, target.description, 1), kOk);
    kit_.Close(session);
    EXPECT_EQ(target.At(0, 0), kBlue565) << c.bytesPerPixel;
    EXPECT_EQ(target.At(2, 1), kBlue565) << c.bytesPerPixel;
  }
  std::vector<uint8_t> few(10);
  Memory shortMemory{10, few.data()};
  // A 6×4 picture at stride 12 needs 48 bytes, but only 10 are given.
  const PixelDescription tooShort{&shortMemory, 6, 4, 12, kColorRgb565};
  Session* session = nullptr;
  EXPECT_EQ(kit_.OpenRawBitmap(&tooShort, session), kErrorArgument);
}

// Every block the kit keeps comes from the program's hooks: when they fail,
// nothing is opened and nothing leaks (the fixture counts the sessions).
TEST_F(ImagingKitTest, FailingAllocationsOpenNothing) {
  std::vector<uint8_t> withExif;
  ASSERT_EQ(InsertExif(Encoded(Quadrants(20, 20), imaging::Codec::Jpeg),
                       {1, Encoded(Quadrants(8, 8), imaging::Codec::Jpeg)},
                       withExif),
            S_OK);
  WriteFile(u"\\p.jpg", withExif);
  // From here on every allocation fails, since the counter stays at 0.
  gAllocationsBeforeFailure = 0;
  Session* session = nullptr;
  EXPECT_EQ(kit_.OpenFile(u"\\p.jpg", kJpeg, session), kErrorNoMemory);
  EXPECT_EQ(session, nullptr);
  Memory block;
  EXPECT_EQ(kit_.ReadExifThumbnail(u"\\p.jpg", block), kErrorNoMemory);
  EXPECT_EQ(block.data, nullptr);
}

}  // namespace
}  // namespace imaging_kit
