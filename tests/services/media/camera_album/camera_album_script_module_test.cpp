// The album as a script reaches it through "camera_album_svc".
#include "services/media/camera_album/swig/camera_album_script_module.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/imaging/encoder.h"
#include "services/media/camera_album/album_programs.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

class CameraAlbumScriptTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    luaopen_camera_album_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override { script_.Close(); }

  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
};

TEST_F(CameraAlbumScriptTest, AScriptReadsTheAlbum) {
  velora::testing::WritePicture(u"\\p\\a.jpg", velora::testing::Gradient(40, 30), imaging::Codec::Jpeg);
  std::string list;
  for (char16_t c : std::u16string(u"\\p\\a.jpg:7:8:hello\n")) list += {static_cast<char>(c), '\0'};
  velora::testing::WriteHostFileBytes(Velora::Services::CameraAlbum::kMediaListPath, list);
  script_.Run(
      "album = ZeqCameraAlbum()\n"
      "unknownMode = album:Init(3)\n"
      "image = album:GetThumbnailImage(0)\n");
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"unknownMode", "false"},
      {"album:GetImageCount()", "1"},
      {"album:GetImageFilePath(0)", "\\p\\a.jpg"},
      {"album:GetImageFileType(0)", "0"},
      {"album:IsItemPlayable(0)", "false"},
      {"album:GetItemPropertyAsInt(0, 0)", "7"},
      {"album:GetItemPropertyAsInt(1, 0)", "8"},
      {"album:GetItemPropertyAsInt(2, 0)", "0"},
      {"album:GetItemPropertyAsString(2, 0)", "hello"},
      {"album:GetItemPropertyAsString(0, 0)", ""},
      {"album:GetEnableSlideshow()", "1"},
      {"album:IsDBExists()", "true"},
      {"album:GetActualWidth()", "40"},
      {"album:GetActualHeight()", "30"},
      {"album:GetRandom(5, 4)", "5"},
      {"album:GetRandom(3, 3)", "3"},
      {"album:EnableScaladoCodec()", "1"},
      {"swig_type(image)", "nuvex::Image *"},
      {"swig_type(album.OnDBUpdate)", "zentrix::detail::ILuaEvent *"},
      {"math.abs(album:GetTickCount()) <= 32768", "true"},
  };
  for (const auto& [expression, result] : cases) EXPECT_EQ(script_.Eval(expression), result) << expression;
}

// The image depends on the album: dropping the album's last reference while
// the image is held keeps the album alive; the image stays usable.
TEST_F(CameraAlbumScriptTest, TheImageKeepsItsAlbumAlive) {
  script_.Run(
      "local album = ZeqCameraAlbum()\n"
      "image = album:LoadImageFromFile('\\\\missing.jpg')\n"
      "album = nil\n"
      "collectgarbage()\n"
      "collectgarbage()\n");
  EXPECT_EQ(script_.Eval("swig_type(image)"), "nuvex::Image *");
  EXPECT_EQ(debug_.Text().find(u"~ZeqCameraAlbum"), std::u16string::npos);
  script_.Run("image = nil collectgarbage() collectgarbage()");
  EXPECT_NE(debug_.Text().find(u"~ZeqCameraAlbum"), std::u16string::npos);
}

}  // namespace
