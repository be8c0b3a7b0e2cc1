/*
 * Loads a picture, rescales it for a texture and builds it; any failure gives null.
 */
#include "platform/nuvex/texture.h"

#include "platform/nuvex/image.h"

namespace nuvex {

std::shared_ptr<const Texture> LoadTexture(std::u16string_view cePath) {
  Image image;
  if (!image.LoadFile(cePath) || !image.RescaleForTexture()) return nullptr;
  return image.CreateTexture();
}

}  // namespace nuvex
