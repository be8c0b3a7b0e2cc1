#include "platform/video_thumbnail/video_thumbnail.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/files/paths.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace video_thumbnail {
namespace {

// The sample's clip: 64 × 48, its left half red and its right half blue.
std::string SampleClip() {
  std::ifstream file(std::string(VELORA_SOURCE_DIR) + "/sample/device/fs/My Documents/My Pictures/clip.mp4",
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class VideoThumbnailTest : public velora::testing::DeviceTest {};

TEST_F(VideoThumbnailTest, AFrameOfTheClipKeepsItsProportionsAndColours) {
  const std::string clip = SampleClip();
  ASSERT_FALSE(clip.empty());
  velora::testing::WriteHostFileBytes(u"\\clip.mp4", clip);
  const auto frame = GrabThumbnail(u"\\clip.mp4", 256, 256);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bitsPerPixel, 24);
  EXPECT_EQ(frame->width, 256);
  EXPECT_EQ(frame->height, 192);
  EXPECT_GE(frame->stride, frame->width * 3);
  EXPECT_EQ(frame->bits.size(), static_cast<size_t>(frame->stride * frame->height));
  const uint8_t* middle = frame->bits.data() + static_cast<size_t>(frame->stride) * 96;
  EXPECT_GT(middle[16 * 3 + 2], 200) << "red on the left";
  EXPECT_LT(middle[16 * 3], 60);
  EXPECT_GT(middle[240 * 3], 200) << "blue on the right";
  EXPECT_LT(middle[240 * 3 + 2], 60);
}

TEST_F(VideoThumbnailTest, WhatCannotBeDecodedGivesNoFrame) {
  const std::string clip = SampleClip();
  velora::testing::WriteHostFileBytes(u"\\damaged.mp4", clip.substr(0, clip.size() / 3));
  velora::testing::WriteHostFileBytes(u"\\text.mp4", "not a video at all");
  std::filesystem::create_directories(*ce::MapPath(u"\\folder.mp4"));
  struct Case {
    std::u16string path;
    int32_t width, height;
  };
  const Case cases[] = {{u"\\damaged.mp4", 256, 256},
                        {u"\\text.mp4", 256, 256},
                        {u"\\missing.mp4", 256, 256},
                        {u"\\folder.mp4", 256, 256},
                        {u"\\..\\..\\x.mp4", 256, 256},
                        {u"\\text.mp4", 0, 256}};
  for (const Case& c : cases) {
    EXPECT_FALSE(GrabThumbnail(c.path, c.width, c.height)) << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace
}  // namespace video_thumbnail
