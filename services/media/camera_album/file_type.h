// What the album makes of a file by its extension.
#pragma once

#include <cstdint>
#include <string_view>

namespace Velora::Services::CameraAlbum {

// An AlbumItemType, or kSkippedType for files the album leaves out.
inline constexpr int32_t kSkippedType = -1;
int32_t GetFileType(std::u16string_view path);

}  // namespace Velora::Services::CameraAlbum
