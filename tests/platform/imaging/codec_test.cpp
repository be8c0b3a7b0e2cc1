/*
 * Encodes pictures with the PNG and JPEG encoders and reads them back through DecodeImage: PNG
 * must return every pixel and alpha exactly, and JPEG must return opaque pixels near the original
 * colours. Damaged or foreign byte strings must fail with E_FAIL and leave a prepared 4 × 2 target
 * as it was. The DeviceTest fixture supplies a device root for DecodeImageFile. Against it, the
 * tests check that the format is judged by content rather than by file name, and that unreadable
 * paths map to Win32 error codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

// The check is EXPECT rather than ASSERT, so when encoding fails the test records it and carries
// on with whatever bytes holds.
std::vector<uint8_t> Encoded(const imaging::Bitmap& bitmap, imaging::Codec codec,
                             imaging::EncoderParameters parameters = {}) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(imaging::Encode(bitmap, codec, parameters, bytes), S_OK);
  return bytes;
}

// Four 8 × 8 blocks of one colour each: JPEG's blocks keep their colours
// apart, so the centres come back close to what was written.
imaging::Bitmap Quadrants() {
  // The quadrant index is (y / 8) * 2 + x / 8. Pixel (3, 12), for example, lands in quadrant 2,
  // the blue one at the bottom left.
  std::vector<Bgra> pixels(16 * 16);
  const Bgra colours[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {40, 200, 120, 255}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y * 16 + x)] = colours[(y / 8) * 2 + x / 8];
  }
  return MakeBitmap(16, 16, pixels.data());
}

TEST(ImagingCodec, PngKeepsEveryPixelAndAlpha) {
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(Encoded(FourByTwo(), imaging::Codec::Png), decoded), S_OK);
  ASSERT_EQ(decoded.GetSize(), (imaging::Size{4, 2}));
  // A stride of 16 is 4 pixels × 4 bytes, so the rows are packed with no padding.
  EXPECT_EQ(decoded.Stride(), 16);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(PixelAt(decoded, x, y), kFourByTwo[static_cast<size_t>(y * 4 + x)]) << x << "," << y;
  }
}

TEST(ImagingCodec, JpegComesBackAsOpaqueBgraWithinTolerance) {
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(Encoded(Quadrants(), imaging::Codec::Jpeg, {95}), decoded), S_OK);
  ASSERT_EQ(decoded.GetSize(), (imaging::Size{16, 16}));
  const imaging::Bitmap original = Quadrants();
  // Each probe point lies well inside its quadrant, away from the blocks' edges, where JPEG blurs
  // least. Each channel may drift by up to 12.
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{11, 4}, std::pair{4, 11}, std::pair{11, 11}}) {
    const Bgra want = PixelAt(original, x, y);
    const Bgra got = PixelAt(decoded, x, y);
    EXPECT_NEAR(got.b, want.b, 12) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 12) << x << "," << y;
    EXPECT_NEAR(got.r, want.r, 12) << x << "," << y;
    EXPECT_EQ(got.a, 255);
  }
}

TEST(ImagingCodec, DamagedOrForeignDataFailsAndKeepsTheTarget) {
  const std::vector<uint8_t> png = Encoded(FourByTwo(), imaging::Codec::Png);
  const std::vector<uint8_t> jpeg = Encoded(Quadrants(), imaging::Codec::Jpeg);
  // The loop looks for the FF C0 marker. Bytes 5 to 8 after it are the 16-bit height and width,
  // which are zeroed to make a 0 × 0 frame. The bound i + 9 keeps the write within the vector.
  std::vector<uint8_t> sizeless = jpeg;
  for (size_t i = 0; i + 9 < sizeless.size(); ++i) {
    if (sizeless[i] == 0xFF && sizeless[i + 1] == 0xC0) {
      // The frame header: length, precision, then height and width.
      std::fill(sizeless.begin() + static_cast<long>(i) + 5, sizeless.begin() + static_cast<long>(i) + 9, 0);
      break;
    }
  }
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
      {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"jpeg start only", {0xFF, 0xD8, 0xFF}},
      {"jpeg cut after its header", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40)},
      {"jpeg of no size", sizeless},
      {"bmp", {'B', 'M', 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Besides the size, the first pixel is checked, so a target that was partly overwritten is
    // caught.
    imaging::Bitmap target = FourByTwo();
    EXPECT_EQ(imaging::DecodeImage(c.data, target), E_FAIL) << c.name;
    EXPECT_EQ(target.GetSize(), (imaging::Size{4, 2})) << c.name;
    EXPECT_EQ(PixelAt(target, 0, 0), kFourByTwo[0]) << c.name;
  }
}

class ImagingFileDecode : public DeviceTest {};

// PNG bytes are stored under a .jpg name, and the file is then opened with different letter case.
// Success shows that lookup ignores case and that the decoder sniffs the content. kFourByTwo[7] is
// y * 4 + x for pixel (3, 1).
TEST_F(ImagingFileDecode, FormatIsToldByContentNotByName) {
  WritePicture(u"\\My Pictures\\really-a-png.jpg", FourByTwo(), imaging::Codec::Png);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImageFile(u"\\my pictures\\REALLY-A-PNG.JPG", decoded), S_OK);
  EXPECT_EQ(PixelAt(decoded, 3, 1), kFourByTwo[7]);
}

// Both a missing file and a folder give file-not-found, while a path that climbs above the root
// gives path-not-found. Each failure leaves the bitmap empty.
TEST_F(ImagingFileDecode, UnreadablePathsAnswerWin32Failures) {
  std::filesystem::create_directories(device_.path() / "fs" / "Folder");
  const struct {
    const char16_t* path;
    HRESULT expected;
  } cases[] = {
      {u"\\missing.png", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {u"\\Folder", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {u"\\..\\outside.png", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    imaging::Bitmap decoded;
    EXPECT_EQ(imaging::DecodeImageFile(c.path, decoded), c.expected);
    EXPECT_TRUE(decoded.IsEmpty());
  }
}

}  // namespace
}  // namespace velora::testing
