// The album as a script reaches it through "camera_album_svc".
#include "services/media/camera_album/swig/camera_album_script_module.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/base/exit_handlers.h"

#include "platform/ce/debug_output.h"
#include "platform/imaging/encoder.h"
#include "services/media/camera_album/album_programs.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using ::testing::ElementsAre;

class CameraAlbumScriptTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    luaopen_camera_album_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override { script_.Close(); }

  // A picture of 40 × 30 at \p\a.jpg, the list's one entry.
  static void ListOnePicture() {
    velora::testing::WritePicture(u"\\p\\a.jpg", velora::testing::Gradient(40, 30), imaging::Codec::Jpeg);
    std::string list;
    for (char16_t c : std::u16string(u"\\p\\a.jpg:7:8:hello\n")) list += {static_cast<char>(c), '\0'};
    velora::testing::WriteHostFileBytes(Velora::Services::CameraAlbum::kMediaListPath, list);
  }

  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
};

TEST_F(CameraAlbumScriptTest, AScriptReadsTheAlbum) {
  ListOnePicture();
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

std::vector<std::string>& EndsAnnounced() {
  static std::vector<std::string> names;
  return names;
}

void NoteEnd(const Velora::ExitHandler& handler) { EndsAnnounced().push_back(handler.name); }

// The albums share one imaging kit: the first album makes it and registers
// its end as an exit handler, once; after the exit the next album makes a
// kit of its own, whose end it registers again.
TEST_F(CameraAlbumScriptTest, TheFirstAlbumRegistersTheKitsEndAndAfterItTheNextAlbumMakesANewKit) {
  ListOnePicture();
  Velora::RunExitHandlers(nullptr);  // whatever earlier tests of the program left
  EndsAnnounced().clear();
  const char* const kThumbnailOfAFreshAlbum =
      "local album = ZeqCameraAlbum()\n"
      "album:Init(3)\n"
      "album:GetThumbnailImage(0)\n"
      "width = album:GetActualWidth()\n"
      "album = nil\n"
      "collectgarbage()\n"
      "collectgarbage()\n";

  script_.Run(kThumbnailOfAFreshAlbum);
  script_.Run(kThumbnailOfAFreshAlbum);
  EXPECT_EQ(script_.Eval("width"), "40");
  Velora::RunExitHandlers(&NoteEnd);
  EXPECT_THAT(EndsAnnounced(), ElementsAre("camera album imaging kit"));

  script_.Run("width = nil\n");
  script_.Run(kThumbnailOfAFreshAlbum);
  EXPECT_EQ(script_.Eval("width"), "40") << "the new kit reads the picture";
  Velora::RunExitHandlers(&NoteEnd);
  EXPECT_THAT(EndsAnnounced(), ElementsAre("camera album imaging kit", "camera album imaging kit"));
}

}  // namespace
