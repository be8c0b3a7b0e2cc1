// velora-device's camera pictures: EXIF orientation and thumbnail in a JPEG,
// frames of a GIF, and the album's thumbnail of a picture as a bitmap file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "services/media/camera_album/gif_scan.h"
#include "services/media/camera_album/kit_allocation.h"
#include "tests/support/device_fixture.h"
#include "tools/velora-device/commands.h"

namespace {

class PictureCameraCommandTest : public velora::testing::DeviceTest {
 protected:
  // Runs the command in this process and returns only its exit status; whatever it prints to out
  // and err is dropped, so a failing ASSERT here shows no message from the command.
  int Device(std::vector<std::string> words) {
    std::ostringstream out, err;
    return velora::device::RunCommand(words, out, err);
  }

  // The kit allocates through the camera album's hooks, so a thumbnail it hands back must be
  // released with kit_.FreeMemory, as the loop below does.
  imaging_kit::DeviceImagingKit kit_{Velora::Services::CameraAlbum::ProgramAllocationHooks()};
};

TEST_F(PictureCameraCommandTest, JpegsCarryTheirExifData) {
  // Three JPEGs: a has orientation 6 and an EXIF thumbnail, b has orientation 3 and no thumbnail,
  // c has no EXIF options at all.
  ASSERT_EQ(Device({"picture", "make", "\\a.jpg", "64", "48", "--orientation", "6", "--exif-thumb"}), 0);
  ASSERT_EQ(Device({"picture", "make", "\\b.jpg", "64", "48", "--orientation", "3"}), 0);
  ASSERT_EQ(Device({"picture", "make", "\\c.jpg", "64", "48"}), 0);
  struct Case {
    std::u16string path;
    imaging_kit::KitResult orientationResult;
    int32_t orientation;
    imaging_kit::KitResult thumbnailResult;
  };
  // For c the orientation read reports kErrorAbsent and the expected orientation is 0, the value
  // set before the call, so an absent read must leave it untouched.
  const Case cases[] = {{u"\\a.jpg", imaging_kit::kOk, 6, imaging_kit::kOk},
                        {u"\\b.jpg", imaging_kit::kOk, 3, imaging_kit::kErrorAbsent},
                        {u"\\c.jpg", imaging_kit::kErrorAbsent, 0, imaging_kit::kErrorAbsent}};
  for (const Case& c : cases) {
    int32_t orientation = 0;
    EXPECT_EQ(kit_.ReadExifOrientation(c.path, orientation), c.orientationResult);
    EXPECT_EQ(orientation, c.orientation);
    imaging_kit::Memory thumbnail;
    EXPECT_EQ(kit_.ReadExifThumbnail(c.path, thumbnail), c.thumbnailResult);
    // Only a row whose thumbnail read filled data (here a) owns kit memory to free.
    if (thumbnail.data) kit_.FreeMemory(thumbnail);
  }
}

TEST_F(PictureCameraCommandTest, GifsHoldTheirFrames) {
  // Without --frames the GIF holds one frame and is not animated; "--frames 3" makes it animated.
  ASSERT_EQ(Device({"picture", "make", "\\one.gif", "20", "20"}), 0);
  ASSERT_EQ(Device({"picture", "make", "\\three.gif", "20", "20", "--frames", "3"}), 0);
  EXPECT_FALSE(Velora::Services::CameraAlbum::IsAnimatedGif(u"\\one.gif"));
  EXPECT_TRUE(Velora::Services::CameraAlbum::IsAnimatedGif(u"\\three.gif"));
}

TEST_F(PictureCameraCommandTest, RefusedWords) {
  // Refused: orientation on a PNG, frames on a JPEG, orientation 9 (6 and 3 are taken), an
  // orientation with no value, an unknown option, a thumbnail of a missing picture, and a
  // thumbnail with no output file.
  const std::vector<std::string> cases[] = {
      {"picture", "make", "\\a.png", "8", "8", "--orientation", "6"},
      {"picture", "make", "\\a.jpg", "8", "8", "--frames", "2"},
      {"picture", "make", "\\a.jpg", "8", "8", "--orientation", "9"},
      {"picture", "make", "\\a.jpg", "8", "8", "--orientation"},
      {"picture", "make", "\\a.jpg", "8", "8", "--sepia"},
      {"picture", "thumbnail", "\\missing.jpg", "/tmp/never-written.bmp"},
      {"picture", "thumbnail", "\\a.jpg"},
  };
  // The message names words[5] when the row has one, such as "--orientation", and otherwise the
  // path at words[2]; the three-word thumbnail row gives "\a.jpg".
  for (const auto& words : cases) EXPECT_NE(Device(words), 0) << words[5 < words.size() ? 5 : 2];
}

TEST_F(PictureCameraCommandTest, TheAlbumsThumbnailIsABitmapFile) {
  ASSERT_EQ(Device({"picture", "make", "\\wide.jpg", "300", "100"}), 0);
  // The thumbnail goes to this host path, which is read back below as plain bytes.
  const auto host = device_.path() / "thumbnail.bmp";
  ASSERT_EQ(Device({"picture", "thumbnail", "\\wide.jpg", host.string()}), 0);
  std::ifstream file(host, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  imaging::Bitmap thumbnail;
  ASSERT_EQ(imaging::DecodeBmp(bytes, thumbnail), S_OK);
  // A 300 by 100 picture gives a thumbnail of exactly 256 by 128.
  EXPECT_EQ(thumbnail.GetSize(), (imaging::Size{256, 128}));
}

}  // namespace
