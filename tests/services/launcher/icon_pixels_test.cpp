// An icon's pixels: the mapping of pixels that went is kept for the next
// icon of its size, which must not show what the earlier icon held.
#include "services/launcher/icon_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Zeq::Services::Launcher::IconPixels;

TEST(IconPixelsTest, AMappingUsedAgainComesZeroedAndSizedAsAsked) {
  const struct { int32_t width, height; } sizes[] = {{4, 4}, {2, 8}, {4, 4}, {3, 3}, {4, 4}};
  for (const auto& size : sizes) {
    const size_t bytes = static_cast<size_t>(size.width * size.height + 1) * 4;
    // More than are kept at a time, so that some go back to the system too.
    std::vector<std::shared_ptr<IconPixels>> made;
    for (int i = 0; i < 12; ++i) {
      made.push_back(IconPixels::Map(size.width, size.height));
      ASSERT_NE(made.back(), nullptr);
      EXPECT_EQ(made.back()->Width(), size.width);
      EXPECT_EQ(made.back()->Height(), size.height);
      const std::vector<uint8_t> zeros(bytes, 0);
      EXPECT_EQ(std::memcmp(made.back()->Bits(), zeros.data(), bytes), 0) << size.width << "x" << size.height;
      std::memset(made.back()->Bits(), 0xAB, bytes);
    }
  }
}

TEST(IconPixelsTest, ANegativeSideGivesNone) {
  EXPECT_EQ(IconPixels::Map(-1, 4), nullptr);
  EXPECT_EQ(IconPixels::Map(4, -1), nullptr);
}

}  // namespace
