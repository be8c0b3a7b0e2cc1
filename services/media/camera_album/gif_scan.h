// Whether a GIF file holds more than one image, found by walking its blocks
// with small reads: the scan stops at the second image, so a large file is
// never read whole.
#pragma once

#include <istream>
#include <string_view>

namespace Velora::Services::CameraAlbum {

bool IsAnimatedGif(std::istream& in);
// The file at a CE path; false when it cannot be opened.
bool IsAnimatedGif(std::u16string_view cePath);

}  // namespace Velora::Services::CameraAlbum
