// The engine's image: 32-bit BGRA pixels stored bottom row first, as the
// engine uploads textures. Files and pictures from memory are loaded as
// given; LoadFile and the file form of LoadMemory turn their top-first
// decode around themselves, callers of the pixel form of LoadMemory flip
// with FlipVertical. An image belongs to one thread at a time, which may be
// any thread: loaders decode on workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/imaging/bitmap.h"
#include "platform/nuvex/texture.h"

namespace nuvex {

class Image {
 public:
  // A JPEG or PNG file at a CE path. False, keeping the earlier pixels, when
  // it cannot be read or decoded.
  bool LoadFile(std::u16string_view cePath);
  // Rows of `width` 32-bit pixels, `stride` bytes apart (0: width × 4),
  // copied in the order given. False for other depths, a side below 1, a
  // stride shorter than a row or null bits.
  bool LoadMemory(const void* bits, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride = 0);
  // A whole picture file held in memory (a bitmap file of any of its depths
  // and row orders, or a JPEG, PNG or GIF). A 32-bit bit-field bitmap
  // without an alpha mask carries alpha in the top byte its colour masks
  // leave free. False, keeping the earlier pixels, when it does not decode.
  bool LoadMemory(const void* file, size_t size);

  void FlipVertical();
  // Keeps the rectangle of the picture as seen, (x, y) its top-left corner.
  // False, unchanged, when the rectangle is empty or not inside the picture.
  bool Crop(int32_t x, int32_t y, int32_t width, int32_t height);
  // Bilinear; false, unchanged, for an empty image or a side below 1.
  bool Resize(int32_t width, int32_t height);
  // Textures need sides that are powers of two: enlarges each side to the
  // next one (a fitting side stays).
  bool RescaleForTexture();
  // The same sides, but the picture keeps its pixels: it is placed on a
  // transparent canvas of those sides at the texture's origin (its first
  // stored row and column), so that width ÷ new width and height ÷ new
  // height give the part of the texture it covers. False, unchanged, for an
  // empty image or a canvas beyond imaging::Bitmap::kMaxPixels.
  bool ResizeForTexture();

  bool IsLoaded() const { return !pixels_.IsEmpty(); }
  int32_t GetWidth() const { return pixels_.Width(); }
  int32_t GetHeight() const { return pixels_.Height(); }
  // Row 0 is the picture's bottom row.
  const imaging::Bitmap& GetPixels() const { return pixels_; }

  // A texture of the pixels as they are now; null for an empty image.
  std::shared_ptr<const Texture> CreateTexture() const;

 private:
  imaging::Bitmap pixels_;
};

}  // namespace nuvex
