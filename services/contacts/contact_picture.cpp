/*
 * Turns a decoded image into a drawable contact picture: it crops the centered square, rescales it
 * for a texture and records how much of the texture the square covers.
 */
#include "services/contacts/contact_picture.h"

#include <algorithm>

#include "foundation/lua/fixed_point.h"

namespace Velora::services::contacts {

bool MakeContactPicture(nuvex::Image& image, ContactPicture* picture) {
  // Reset first, so every false return leaves no texture.
  picture->texture.reset();
  picture->uv = {0, 0, 65536, 65536};
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  const int32_t side = std::min(width, height);
  if (width != height && !image.Crop((width - side) / 2, (height - side) / 2, side, side)) return false;
  if (!image.RescaleForTexture()) return false;
  // A 100-pixel side in a 128-wide texture gives right 100/128 = 0.78125, in 16.16 fixed point.
  picture->uv.right = FloatToFixed(static_cast<float>(side) / static_cast<float>(image.GetWidth()));
  picture->uv.bottom = FloatToFixed(static_cast<float>(side) / static_cast<float>(image.GetHeight()));
  picture->texture = image.CreateTexture();
  return picture->texture != nullptr;
}

}  // namespace Velora::services::contacts
