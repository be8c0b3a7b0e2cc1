// Where a picture is cropped and how large its thumbnail is: one of four
// aspect ratios, centred, and 256 × 256, 256 × 128 or 128 × 256 pixels.
#pragma once

#include <cstdint>
#include <optional>

namespace Velora::Services::CameraAlbum {

struct Crop {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Crop&) const = default;
};

struct ThumbnailLayout {
  std::optional<Crop> crop;  // none when the picture already has one of the ratios
  int32_t width = 0;
  int32_t height = 0;
};

// For a picture of width × height (both above 0), as it is shown (turned).
ThumbnailLayout LayoutThumbnail(int32_t width, int32_t height);

}  // namespace Velora::Services::CameraAlbum
