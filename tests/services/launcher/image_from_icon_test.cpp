// Icons become engine images of the size asked, with the icon's transparency
// as all-or-nothing alpha.
#include <gtest/gtest.h>

#include "platform/ce/icons/icons.h"
#include "services/launcher/image_from_icon.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using Velora::Services::Launcher::CreateImageFromIcon;
using velora::testing::Bgra;
using velora::testing::PixelAt;
using ImageFromIconTest = velora::testing::DeviceTest;

// Engine rows run bottom first: row 1 of a two-row image is the picture's top.
TEST_F(ImageFromIconTest, KeepsColoursAndMakesAlphaAllOrNothing) {
  // FourByTwo is a 4x2 picture, so with bottom-first rows (3,0) is the bottom-right pixel and
  // (0,1) lies in the top row; alpha 255 in both shows that drawn pixels come out fully opaque.
  velora::testing::WritePicture(u"\\Windows\\Icons\\four.png", velora::testing::FourByTwo());
  const auto image = CreateImageFromIcon(ce::IconForPicture(u"\\Windows\\Icons\\four.png"), 4, 2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(PixelAt(image->GetPixels(), 0, 1), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(image->GetPixels(), 3, 0), (Bgra{255, 0, 255, 255}));
}

TEST_F(ImageFromIconTest, IsScaledToTheSizeAskedAndClearWhereThePictureIs) {
  // All four source pixels have alpha 0, and the 2x2 picture is asked for at 32x16, so the far
  // corner (31,15) must be made by scaling and must still be fully clear.
  const Bgra clear[4] = {{9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}};
  velora::testing::WritePicture(u"\\clear.png", velora::testing::MakeBitmap(2, 2, clear));
  const auto image = CreateImageFromIcon(ce::IconForPicture(u"\\clear.png"), 32, 16);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 32);
  EXPECT_EQ(image->GetHeight(), 16);
  EXPECT_EQ(PixelAt(image->GetPixels(), 31, 15).a, 0);
}

TEST_F(ImageFromIconTest, AnswersNullForWhatCannotBeDrawn) {
  velora::testing::WritePicture(u"\\ok.png", velora::testing::FourByTwo());
  velora::testing::WriteHostFileBytes(u"\\broken.png", "not a picture");
  const struct {
    HICON icon;
    int32_t width;
  } cases[] = {{ce::IconForPicture(u"\\missing.png"), 32},
               {ce::IconForPicture(u"\\broken.png"), 32},
               {reinterpret_cast<HICON>(uintptr_t{0x7}), 32},
               {ce::IconForPicture(u"\\ok.png"), 0}};
  // Four cases each give null: a file that does not exist, a file holding text instead of a
  // picture, a handle value 0x7 that IconForPicture never made, and a width of 0 for a picture
  // that loads.
  for (const auto& c : cases) EXPECT_EQ(CreateImageFromIcon(c.icon, c.width, 32), nullptr);
}

}  // namespace
