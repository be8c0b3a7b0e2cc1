/*
 * Chooses a thumbnail's crop and output size from the picture's aspect ratio. A ratio exactly
 * equal to one of the four leaves the picture whole; any other is cropped around its centre to one
 * of them. The output is 256 × 128 for ratios of 2 and above, 128 × 256 for 0.5 and below, and 256
 * × 256 otherwise.
 */
#include "services/media/camera_album/thumbnail_layout.h"

namespace Velora::Services::CameraAlbum {
namespace {

// The four ratios, in single precision as the phone computed them.
constexpr float kPanorama = 44.0f / 15.0f;
constexpr float kLandscape = 4.0f / 3.0f;
constexpr float kPortrait = 3.0f / 4.0f;
constexpr float kTall = 20.0f / 33.0f;

Crop FullHeight(int32_t width, int32_t height, float ratio) {
  const auto cropWidth = static_cast<int32_t>(static_cast<float>(height) * ratio);
  return {(width - cropWidth) / 2, 0, cropWidth, height};
}

Crop FullWidth(int32_t width, int32_t height, float ratio) {
  const auto cropHeight = static_cast<int32_t>(static_cast<float>(width) / ratio);
  return {0, (height - cropHeight) / 2, width, cropHeight};
}

}  // namespace

ThumbnailLayout LayoutThumbnail(int32_t width, int32_t height) {
  const float a = static_cast<float>(width) / static_cast<float>(height);
  ThumbnailLayout layout;
  // Uses exact float equality: 800 × 600 gives exactly 4/3 and is not cropped, while 801 × 600 is.
  if (a == kPanorama || a == kLandscape || a == kPortrait || a == kTall) {
    layout.crop.reset();
  } else if (a > kPanorama) {
    // Example: 1000 × 100 keeps the full height and a width of 100 × 44/15 truncated to 293,
    // starting at column 353.
    layout.crop = FullHeight(width, height, kPanorama);
  } else if (a > kLandscape) {
    layout.crop = FullHeight(width, height, kLandscape);
  } else if (a >= 1.0f) {
    layout.crop = FullWidth(width, height, kLandscape);
  } else if (a > kPortrait) {
    layout.crop = FullHeight(width, height, kPortrait);
  } else if (a > kTall) {
    layout.crop = FullWidth(width, height, kPortrait);
  } else {
    layout.crop = FullWidth(width, height, kTall);
  }
  if (a >= 2.0f) {
    layout.width = 256;
    layout.height = 128;
  } else if (a <= 0.5f) {
    layout.width = 128;
    layout.height = 256;
  } else {
    layout.width = 256;
    layout.height = 256;
  }
  return layout;
}

}  // namespace Velora::Services::CameraAlbum
