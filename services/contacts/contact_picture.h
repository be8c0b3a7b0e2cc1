// A contact's picture ready to draw: a square cut from the middle of the
// stored image, brought to texture sides, and the part of the texture that
// holds it as 16.16 texture coordinates (left, top, right, bottom).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/nuvex/image.h"
#include "platform/nuvex/rect.h"
#include "platform/nuvex/texture.h"

namespace Velora::services::contacts {

struct ContactPicture {
  std::shared_ptr<const nuvex::Texture> texture;
  nuvex::RectF uv{0, 0, 65536, 65536};

  const std::shared_ptr<const nuvex::Texture>& GetTexture() const { return texture; }
  const nuvex::RectF& GetUV() const { return uv; }
};

// Crops `image` to its middle square and rescales it for a texture into
// `picture`; false, with no texture, when the engine refuses a step.
bool MakeContactPicture(nuvex::Image& image, ContactPicture* picture);

}  // namespace Velora::services::contacts
