// One entry of the media list as the album keeps it.
#pragma once

#include <cstdint>
#include <string>

namespace Velora::Services::CameraAlbum {

enum AlbumItemType : int32_t { kStillPicture = 0, kVideo = 1, kGif = 2 };

struct AlbumItem {
  std::u16string path;
  std::u16string text;
  int32_t value0 = 0;
  int32_t value1 = 0;
  int32_t type = kStillPicture;
  bool playable = false;
};

}  // namespace Velora::Services::CameraAlbum
