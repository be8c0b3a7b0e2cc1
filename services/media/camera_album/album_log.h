// The album's diagnostics on the debug output: "HH:MM:SS Divuv Adovo: "
// followed by the message, cut to 255 characters.
#pragma once

#include "platform/ce/format.h"

namespace Velora::Services::CameraAlbum {

void WriteAlbumLog(const char16_t* format, std::span<const ce::FormatArg> args);

template <class... A>
void AlbumLog(const char16_t* format, const A&... args) {
  const ce::FormatArg packed[] = {ce::FormatArg(args)..., ce::FormatArg(0)};
  WriteAlbumLog(format, std::span<const ce::FormatArg>(packed, sizeof...(A)));
}

}  // namespace Velora::Services::CameraAlbum
