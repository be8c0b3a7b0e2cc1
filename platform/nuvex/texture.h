// A texture: an image's pixels handed to the renderer, unchanged by later
// edits of the image. Nothing is drawn on Linux; a texture keeps its pixels
// so that what the engine would draw can be inspected.
#pragma once

#include <memory>
#include <string_view>

#include "platform/imaging/bitmap.h"

namespace nuvex {

class Texture {
 public:
  explicit Texture(imaging::Bitmap pixels) : pixels_(std::move(pixels)) {}

  int32_t GetWidth() const { return pixels_.Width(); }
  int32_t GetHeight() const { return pixels_.Height(); }
  // Bottom row first, as the image was.
  const imaging::Bitmap& GetPixels() const { return pixels_; }

 private:
  imaging::Bitmap pixels_;
};

// The texture of a picture file as the resource cache keeps it: loaded and
// rescaled to power-of-two sides. Null when the file cannot be loaded.
std::shared_ptr<const Texture> LoadTexture(std::u16string_view cePath);

}  // namespace nuvex
