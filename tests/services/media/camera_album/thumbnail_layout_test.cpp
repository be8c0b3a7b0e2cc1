/*
 * Checks LayoutThumbnail, which for a picture size gives an optional crop rectangle and an output
 * of 256 or 128 per side depending on the picture's shape.
 */
#include "services/media/camera_album/thumbnail_layout.h"

#include <gtest/gtest.h>

namespace Velora::Services::CameraAlbum {
namespace {

TEST(ThumbnailLayoutTest, CropAndOutputFollowTheRatio) {
  struct Case {
    int32_t width, height;
    std::optional<Crop> crop;
    int32_t outWidth, outHeight;
  };
  // Some shapes need no crop: 640 × 480 gives 256 × 256 and 440 × 150 gives 256 × 128, with
  // std::nullopt as the crop. 3000 × 1000 is cropped and still comes out 256 × 128.
  const Case cases[] = {
      {640, 480, std::nullopt, 256, 256},
      {480, 640, std::nullopt, 256, 256},
      {1200, 1600, std::nullopt, 256, 256},
      {440, 150, std::nullopt, 256, 128},
      {200, 330, std::nullopt, 256, 256},
      {1000, 1000, Crop{0, 125, 1000, 750}, 256, 256},
      {3000, 1000, Crop{33, 0, 2933, 1000}, 256, 128},
      {100, 400, Crop{0, 117, 100, 165}, 128, 256},
      {2000, 1000, Crop{333, 0, 1333, 1000}, 256, 128},
      {1600, 1000, Crop{133, 0, 1333, 1000}, 256, 256},
      {900, 1000, Crop{75, 0, 750, 1000}, 256, 256},
      {700, 1000, Crop{0, 33, 700, 933}, 256, 256},
      {500, 1000, Crop{0, 87, 500, 825}, 128, 256},
  };
  for (const Case& c : cases) {
    const ThumbnailLayout layout = LayoutThumbnail(c.width, c.height);
    EXPECT_EQ(layout.crop, c.crop) << c.width << "x" << c.height;
    EXPECT_EQ(layout.width, c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(layout.height, c.outHeight) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
