/*
 * Tests GrabThumbnail and Thumbnailer on the sample clip, after copying it into the device file
 * system. A frame must fit the requested box while keeping the clip's proportions, be 24-bit with
 * rows stride bytes apart, and keep red on the left and blue on the right. Truncated, non-video,
 * missing, directory and root-escaping paths give no frame, and so does a zero width. A decoder
 * library that cannot be used fails every request with exactly one debug line, and a request for a
 * missing file logs nothing.
 */
#include "platform/video_thumbnail/video_thumbnail.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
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
  // The 64 × 48 clip fitted into 256 × 256 is limited by width: 48 × 256 / 64 = 192 rows.
  EXPECT_EQ(frame->height, 192);
  EXPECT_GE(frame->stride, frame->width * 3);
  EXPECT_EQ(frame->bits.size(), static_cast<size_t>(frame->stride * frame->height));
  // Row 96 is the middle of the 192 rows. Pixels 16 and 240 sit well inside the left and right
  // halves. Red is checked at byte +2 and blue at byte +0, so pixels are stored blue, green, red.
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
  // A directory whose name ends in .mp4 is created at the mapped host path, so the name looks like
  // a clip but is not a file.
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

// A decoder library that cannot be used fails the frame asked for, says why in
// one debug line, and is tried again by the next request.
struct UnusableLibrary {
  const char* library;
  const char* reason;  // part of the loader's words
};

class UnusableLibraryTest : public VideoThumbnailTest, public ::testing::WithParamInterface<UnusableLibrary> {};

TEST_P(UnusableLibraryTest, EachFrameAskedForFailsWithADebugLine) {
  velora::testing::WriteHostFileBytes(u"\\clip.mp4", SampleClip());
  // The same Thumbnailer is asked twice. A debug line on both requests shows that a failed load is
  // not remembered and each request tries the library again.
  Thumbnailer thumbnailer(GetParam().library);
  const std::string line = std::string("Video thumbnail: cannot load ") + GetParam().library + ": ";
  ce::DebugOutputCapture capture(true);
  for (int request = 1; request <= 2; ++request) {
    EXPECT_FALSE(thumbnailer.Grab(u"\\clip.mp4", 256, 256));
    const std::string text = ce::Utf16ToUtf8(capture.Text());
    ASSERT_TRUE(text.starts_with(line)) << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line per request: " << text;
    capture.Clear();
  }
  // No output here means a missing file is rejected before the library is loaded.
  EXPECT_FALSE(thumbnailer.Grab(u"\\missing.mp4", 256, 256));
  EXPECT_EQ(capture.Text(), u"") << "a request that cannot succeed loads nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableLibraryTest,
                         ::testing::Values(UnusableLibrary{"libvelora-no-such-decoder.so.0", "cannot open"},
                                           UnusableLibrary{"libz.so.1", "video_thumbnailer_create"}));

}  // namespace
}  // namespace video_thumbnail
