/*
 * Builds the Lua module camera_album_svc on first open and opens it into a Lua state. The module
 * binds nuvex::Image, the out-param class, ZeqCameraAlbum's methods and its OnDBUpdate event. The
 * three image getters, which return the album's own image by reference, are bound with Dependent.
 * The two tick-count methods go through TickCount rather than a plain binding, so scripts receive
 * the fixed-point form.
 */
#include "services/media/camera_album/swig/camera_album_script_module.h"

#include <cstdint>

#include "foundation/lua/lua_values.h"
#include "platform/nuvex/image.h"
#include "services/common/out_param_class.h"
#include "services/media/camera_album/camera_album.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::Services::CameraAlbum::ZeqCameraAlbum;
using velora::swig::Dependent;

// A tick count as the phone's scripts see it: shifted into 16.16 within 32
// bits, so that only its low 16 bits survive (-32768 to 32767).
template <int32_t (ZeqCameraAlbum::*Ticks)()>
int TickCount(lua_State* L) {
  // Argument 1 is the album object the method is called on.
  ZeqCameraAlbum* album = velora::swig::ToObject<ZeqCameraAlbum>(L, 1);
  if (album == nullptr) velora::swig::InvalidArgument(L, 1);
  const int32_t ticks = (album->*Ticks)();
  // Example: 70000 ticks are 0x11170; shifted left 16 within 32 bits, only 0x1170 remains, so the
  // script sees 4464.
  lua_pushnumber(L, zentrix::RawFixedToLua(static_cast<int32_t>(static_cast<uint32_t>(ticks) << 16)));
  return 1;
}

velora::swig::Module& CameraAlbumModule() {
  // The function-local static builds the binding table once, thread-safely, on the first call;
  // later opens reuse it.
  static velora::swig::Module module = [] {
    velora::swig::Module m("camera_album_svc");
    DeclareOutParamBool(m);
    m.Class<nuvex::Image>("Image", "nuvex::Image");
    m.Class<ZeqCameraAlbum>("ZeqCameraAlbum", "Velora::Services::CameraAlbum::ZeqCameraAlbum")
        .Constructor<>()
        .Method<&ZeqCameraAlbum::Init>("Init")
        .Method<&ZeqCameraAlbum::DeInit>("DeInit")
        .Method<&ZeqCameraAlbum::GetItemPropertyAsString>("GetItemPropertyAsString")
        .Method<&ZeqCameraAlbum::GetItemPropertyAsInt>("GetItemPropertyAsInt")
        .Method<&ZeqCameraAlbum::GetRandom>("GetRandom")
        .Method<&ZeqCameraAlbum::GetImageCount>("GetImageCount")
        .Method<&ZeqCameraAlbum::GetImageFilePath>("GetImageFilePath")
        .Method<&ZeqCameraAlbum::GetImageFileType>("GetImageFileType")
        .Method<&ZeqCameraAlbum::GetEnableSlideshow>("GetEnableSlideshow")
        .Method<&ZeqCameraAlbum::CreateProcess>("CreateProcess")
        .Method("GetTickCount", TickCount<&ZeqCameraAlbum::GetTickCount>)
        .Method<&ZeqCameraAlbum::GetVideoThumbnail, Dependent>("GetVideoThumbnail")
        .Method<&ZeqCameraAlbum::EnableScaladoCodec>("EnableScaladoCodec")
        .Method<&ZeqCameraAlbum::StartTickCount>("StartTickCount")
        .Method("TickCountDelta", TickCount<&ZeqCameraAlbum::TickCountDelta>)
        .Method<&ZeqCameraAlbum::LoadImageFromFile, Dependent>("LoadImageFromFile")
        .Method<&ZeqCameraAlbum::GetThumbnailImage, Dependent>("GetThumbnailImage")
        .Method<&ZeqCameraAlbum::GetActualWidth>("GetActualWidth")
        .Method<&ZeqCameraAlbum::GetActualHeight>("GetActualHeight")
        .Method<&ZeqCameraAlbum::IsItemPlayable>("IsItemPlayable")
        .Method<&ZeqCameraAlbum::IsDBExists>("IsDBExists")
        .Event<&ZeqCameraAlbum::OnDBUpdate>("OnDBUpdate");
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_camera_album_svc(lua_State* L) { return CameraAlbumModule().Open(L); }
