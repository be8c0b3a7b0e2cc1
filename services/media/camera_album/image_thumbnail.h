// A picture's thumbnail: opened from the cheapest source the file offers,
// turned as its EXIF data says, cropped to one of four ratios, rendered at
// most 256 × 256 with a white frame, as a 16-bit bitmap file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/imaging_kit/imaging_kit.h"

namespace Velora::Services::CameraAlbum {

// The size of the picture behind the last thumbnail, as shown (turned).
struct SourceSize {
  int32_t width = 0;
  int32_t height = 0;
};

// JPEG files above this many bytes are opened from a scaled copy when they
// carry no smaller source of their own.
inline constexpr uintmax_t kScaledCopyAbove = 614400;

// `source` is 0 × 0 until the picture is opened; false with `bitmap`
// untouched on any failure, logged.
bool CreateImageThumbnail(imaging_kit::ImagingKit& kit, std::u16string_view path, SourceSize& source,
                          std::vector<uint8_t>& bitmap);

}  // namespace Velora::Services::CameraAlbum
