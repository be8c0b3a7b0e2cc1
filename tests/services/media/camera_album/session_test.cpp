/*
 * Checks the size Session::OpenScaled gives a picture's scaled copy for several shapes, and that
 * failed opens leave width at 0 and no kit session open. Each case writes a JPEG gradient to the
 * same path, opens it with a fresh Session on the fixture's kit, then closes it.
 */
#include "services/media/camera_album/session.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "services/media/camera_album/kit_allocation.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace Velora::Services::CameraAlbum {
namespace {

class SessionTest : public velora::testing::DeviceTest {
 protected:
  imaging_kit::DeviceImagingKit kit_{ProgramAllocationHooks()};
};

// The scaled copy's shorter side is 256; a longer side beyond what the kit
// takes is clamped to 16383, and a picture without a size opens nothing.
TEST_F(SessionTest, TheScaledCopyKeepsItsShorterSideAndTheKitsLimit) {
  struct Case {
    int32_t width, height;
    int32_t scaledWidth, scaledHeight;
  };
  // The longer side is longer × 256 / shorter: 3000 × 2000 gives 3000 × 256 / 2000 = 384. For
  // 16500 × 2 this would be 2112000, so it is clamped to 16383.
  const Case cases[] = {{3000, 2000, 384, 256},
                        {2000, 3000, 256, 384},
                        {1000, 1000, 256, 256},
                        {16500, 2, 16383, 256},
                        {2, 16500, 256, 16383}};
  for (const Case& c : cases) {
    velora::testing::WritePicture(u"\\p.jpg", velora::testing::Gradient(c.width, c.height), imaging::Codec::Jpeg);
    Session session(kit_);
    ASSERT_TRUE(session.OpenScaled(u"\\p.jpg")) << c.width << "x" << c.height;
    EXPECT_EQ(session.width(), c.scaledWidth) << c.width << "x" << c.height;
    EXPECT_EQ(session.height(), c.scaledHeight) << c.width << "x" << c.height;
    session.Close();
    // Every Session in the test shares the kit, so a count of 0 shows that Close released this
    // case's session.
    EXPECT_EQ(kit_.OpenSessionCount(), 0);
  }
  ce::DebugOutputCapture quiet(true);
  velora::testing::WriteHostFileBytes(u"\\empty.jpg", "");
  Session session(kit_);
  EXPECT_FALSE(session.OpenScaled(u"\\empty.jpg"));
  EXPECT_FALSE(session.OpenScaled(u"\\missing.jpg"));
  // After two failed opens the session reports no size and the kit holds no session.
  EXPECT_EQ(session.width(), 0);
  EXPECT_EQ(kit_.OpenSessionCount(), 0);
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
