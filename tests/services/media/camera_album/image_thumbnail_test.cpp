/*
 * Tests CreateImageThumbnail, which turns a picture file into a 256 × 256 bitmap file and reports
 * the source size. It runs through SpyingKit, the device imaging kit that records which source
 * each call opened (file, EXIF thumbnail or scaled copy) and fails one named step on request. The
 * cases pin the choice of source, the turning by EXIF orientation with its white frame, and which
 * failing steps are tolerated. Every test must end with no kit session open, which TearDown
 * checks.
 */
#include "services/media/camera_album/image_thumbnail.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "platform/imaging_kit/exif_writer.h"
#include "services/media/camera_album/kit_allocation.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace Velora::Services::CameraAlbum {
namespace {

using imaging_kit::KitResult;
using velora::testing::Bgra;

// The device kit, noting which sources were opened and failing the step it
// is told to fail.
class SpyingKit : public imaging_kit::DeviceImagingKit {
 public:
  SpyingKit() : DeviceImagingKit(ProgramAllocationHooks()) {}

  KitResult OpenFile(std::u16string_view path, int32_t type, imaging_kit::Session*& out) override {
    opened += "file ";
    return DeviceImagingKit::OpenFile(path, type, out);
  }
  KitResult OpenMemory(std::span<const uint8_t> bytes, int32_t type, imaging_kit::Session*& out) override {
    opened += "exif ";
    return DeviceImagingKit::OpenMemory(bytes, type, out);
  }
  KitResult OpenRawBitmap(const imaging_kit::PixelDescription* raw, imaging_kit::Session*& out) override {
    opened += "scaled ";
    return DeviceImagingKit::OpenRawBitmap(raw, out);
  }
  KitResult GetSize(imaging_kit::Session* session, imaging_kit::ImageSize& size) override {
    // A failing step returns 99 instead of asking the kit; the expectations below take that as a
    // failure of the step.
    return failing == "size" ? 99 : DeviceImagingKit::GetSize(session, size);
  }
  KitResult AddQuarterTurn(imaging_kit::Session* session) override {
    return failing == "turn" ? 99 : DeviceImagingKit::AddQuarterTurn(session);
  }
  KitResult AddCrop(imaging_kit::Session* session, int32_t x, int32_t y, int32_t w, int32_t h) override {
    return failing == "crop" ? 99 : DeviceImagingKit::AddCrop(session, x, y, w, h);
  }
  KitResult Render(imaging_kit::Session* session, const imaging_kit::PixelDescription& target, int32_t f) override {
    return failing == "render" ? 99 : DeviceImagingKit::Render(session, target, f);
  }

  std::string opened;
  std::string failing;
};

// Red top-left quadrant, the rest blue, so that the red corner shows how
// the picture was turned.
imaging::Bitmap MarkedCorner(int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Create(width, height), S_OK);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Bgra lists blue, green, red, alpha, so {0, 0, 255, 255} is red and {255, 0, 0, 255} is
      // blue.
      const Bgra pixel = x < width / 2 && y < height / 2 ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255};
      std::memcpy(bitmap.Row(y) + x * 4, &pixel, 4);
    }
  }
  return bitmap;
}

imaging::Bitmap Noise(int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Create(width, height), S_OK);
  // Seed 7 keeps the bytes, and so the JPEG's size, the same on every run. Noise compresses badly,
  // which puts the 1200 × 900 JPEG above kScaledCopyAbove.
  std::mt19937 random(7);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width * 4; ++x) bitmap.Row(y)[x] = static_cast<uint8_t>(random());
  }
  return bitmap;
}

std::vector<uint8_t> Jpeg(const imaging::Bitmap& bitmap) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(imaging::Encode(bitmap, imaging::Codec::Jpeg, {95}, bytes), S_OK);
  return bytes;
}

class ImageThumbnailTest : public velora::testing::DeviceTest {
 protected:
  // Each test must close every session it opened.
  void TearDown() override { EXPECT_EQ(kit_.OpenSessionCount(), 0) << "a session was left open"; }

  void Write(const std::u16string& path, const std::vector<uint8_t>& bytes) {
    velora::testing::WriteHostFileBytes(path, std::string(bytes.begin(), bytes.end()));
  }

  void WriteJpeg(const std::u16string& path, const imaging::Bitmap& bitmap, imaging_kit::ExifContent exif) {
    std::vector<uint8_t> bytes;
    // ExifContent takes the orientation first and an embedded thumbnail JPEG second, as the uses
    // in this file fill it.
    ASSERT_EQ(imaging_kit::InsertExif(Jpeg(bitmap), exif, bytes), S_OK);
    Write(path, bytes);
  }

  SpyingKit kit_;
};

TEST_F(ImageThumbnailTest, JpegsOpenFromTheCheapestSource) {
  WriteJpeg(u"\\thumb.jpg", MarkedCorner(640, 480), {std::nullopt, Jpeg(MarkedCorner(160, 120))});
  WriteJpeg(u"\\small.jpg", MarkedCorner(640, 480), {});
  WriteJpeg(u"\\large.jpg", Noise(1200, 900), {});
  Write(u"\\picture.png", [] {
    std::vector<uint8_t> png;
    EXPECT_EQ(imaging::Encode(MarkedCorner(64, 48), imaging::Codec::Png, {}, png), S_OK);
    return png;
  }());
  ASSERT_GT(std::filesystem::file_size(*ce::MapPath(u"\\large.jpg")), kScaledCopyAbove);
  ASSERT_LE(std::filesystem::file_size(*ce::MapPath(u"\\small.jpg")), kScaledCopyAbove);
  struct Case {
    std::u16string path;
    std::string opened;
    SourceSize source;
  };
  // A JPEG with an EXIF thumbnail opens that thumbnail and reports its 160 × 120. One no larger
  // than kScaledCopyAbove opens the file. A larger one opens a scaled copy: 1200 × 900 scaled to
  // height 256 gives 1200 × 256 / 900 = 341.3, reported as 341 × 256. A PNG opens the file.
  const Case cases[] = {
      {u"\\thumb.jpg", "exif ", {160, 120}},
      {u"\\small.jpg", "file ", {640, 480}},
      {u"\\large.jpg", "scaled ", {341, 256}},
      {u"\\picture.png", "file ", {64, 48}},
  };
  for (const Case& c : cases) {
    kit_.opened.clear();
    SourceSize source;
    std::vector<uint8_t> bitmap;
    EXPECT_TRUE(CreateImageThumbnail(kit_, c.path, source, bitmap)) << c.opened;
    EXPECT_EQ(kit_.opened, c.opened) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(source.width, c.source.width) << c.opened;
    EXPECT_EQ(source.height, c.source.height) << c.opened;
  }
}

// Orientation 6 of a 1600 × 1200 picture: shown 1200 × 1600, a ratio of
// 3/4 (no crop), 256 × 256 with a white frame.
TEST_F(ImageThumbnailTest, OrientationTurnsThePictureAndItsSize) {
  struct Case {
    int32_t orientation;
    int32_t sourceWidth, sourceHeight;
    // Where the red corner is found: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
    int corner;
  };
  // Orientation 3 is a half turn, and 6 and 8 are quarter turns in opposite directions; those two
  // swap the reported width and height.
  const Case cases[] = {{1, 1600, 1200, 0}, {3, 1600, 1200, 2}, {6, 1200, 1600, 1}, {8, 1200, 1600, 3}};
  for (const Case& c : cases) {
    WriteJpeg(u"\\p.jpg", MarkedCorner(1600, 1200), {c.orientation, {}});
    SourceSize source;
    std::vector<uint8_t> file;
    ASSERT_TRUE(CreateImageThumbnail(kit_, u"\\p.jpg", source, file)) << c.orientation;
    EXPECT_EQ(source.width, c.sourceWidth) << c.orientation;
    EXPECT_EQ(source.height, c.sourceHeight) << c.orientation;
    imaging::Bitmap thumbnail;
    ASSERT_EQ(imaging::DecodeBmp(file, thumbnail), S_OK);
    ASSERT_EQ(thumbnail.Width(), 256);
    ASSERT_EQ(thumbnail.Height(), 256);
    // Points 40 and 215 in from the edges lie inside the picture whichever way it is turned, one
    // near each corner.
    const int32_t near = 40, far = 215;
    const int32_t xs[] = {near, far, far, near};
    const int32_t ys[] = {near, near, far, far};
    for (int corner = 0; corner < 4; ++corner) {
      const Bgra pixel = velora::testing::PixelAt(thumbnail, xs[corner], ys[corner]);
      EXPECT_EQ(pixel.r > 128, corner == c.corner) << "orientation " << c.orientation << " corner " << corner;
    }
    // The thumbnail's corners and edge midpoints lie on the white frame.
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 255}, {0, 128}, {255, 128}, {128, 0}, {128, 255}}) {
      EXPECT_EQ(velora::testing::PixelAt(thumbnail, x, y), (Bgra{255, 255, 255, 255})) << x << "," << y;
    }
  }
}

// A refused turn or crop is logged and the thumbnail made without it; any
// other failing step fails the thumbnail. Either way no session stays open
// (the fixture checks).
TEST_F(ImageThumbnailTest, FailingStepsCloseTheSession) {
  // Orientation 6 makes the turn step run; damaged.jpg holds only the first four bytes of a JPEG.
  WriteJpeg(u"\\p.jpg", MarkedCorner(1000, 1000), {6, {}});
  velora::testing::WriteHostFileBytes(u"\\damaged.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
  struct Case {
    std::u16string path;
    std::string failing;
    bool made;
  };
  // A refused turn or crop still yields a thumbnail. A failing size or render, an unreadable or
  // missing file, or a .mp4 path yields none.
  const Case cases[] = {
      {u"\\p.jpg", "", true},
      {u"\\p.jpg", "turn", true},
      {u"\\p.jpg", "crop", true},
      {u"\\p.jpg", "render", false},
      {u"\\p.jpg", "size", false},
      {u"\\damaged.jpg", "", false},
      {u"\\missing.jpg", "", false},
      {u"\\p.mp4", "", false},
  };
  for (const Case& c : cases) {
    kit_.failing = c.failing;
    SourceSize source;
    std::vector<uint8_t> bitmap;
    EXPECT_EQ(CreateImageThumbnail(kit_, c.path, source, bitmap), c.made) << c.failing;
    // The output is filled exactly when the thumbnail is made, so a failure leaves it empty.
    EXPECT_EQ(bitmap.empty(), !c.made) << c.failing;
    EXPECT_EQ(kit_.OpenSessionCount(), 0) << c.failing;
  }
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
