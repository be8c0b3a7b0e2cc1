/*
 * Loads, reshapes and converts the engine's bottom-first BGRA pixels. Decoders hand back top-first
 * bitmaps, which the loaders flip, while cropping turns the caller's top-based coordinates into
 * stored rows. The texture helpers grow each side to a power of two, either by scaling the picture
 * or by padding it.
 */
#include "platform/nuvex/image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/scale.h"

namespace nuvex {

bool Image::LoadFile(std::u16string_view cePath) {
  imaging::Bitmap decoded;
  if (FAILED(imaging::DecodeImageFile(cePath, decoded))) return false;
  // Pixels are replaced only after a successful decode, so a failure keeps the earlier image.
  pixels_ = std::move(decoded);
  FlipVertical();
  return true;
}

bool Image::LoadMemory(const void* bits, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride) {
  if (bits == nullptr || bitsPerPixel != 32 || width < 1 || height < 1) return false;
  // This is computed in 64 bits because width × 4 exceeds INT32_MAX for widths from 536870912 up.
  const int64_t rowBytes = int64_t{width} * imaging::Bitmap::kBytesPerPixel;
  // A zero stride means tightly packed rows. A row too long for int32 becomes INT32_MAX, which
  // then fails the stride check below.
  if (stride == 0) stride = static_cast<int32_t>(std::min<int64_t>(rowBytes, INT32_MAX));
  if (stride < rowBytes) return false;
  imaging::Bitmap loaded;
  if (FAILED(loaded.CreateFrom(width, height, static_cast<const uint8_t*>(bits), stride))) return false;
  pixels_ = std::move(loaded);
  return true;
}

bool Image::LoadMemory(const void* file, size_t size) {
  if (file == nullptr) return false;
  const std::span data(static_cast<const uint8_t*>(file), size);
  imaging::Bitmap decoded;
  // A program hands the engine its icons as 32-bit bit-field bitmaps whose
  // top byte is the alpha the masks leave free.
  const bool isBitmap = size >= 2 && data[0] == 'B' && data[1] == 'M';
  const HRESULT result = isBitmap ? imaging::DecodeBmp(data, decoded, imaging::BmpFreeTopByte::Alpha)
                                  : imaging::DecodeImage(data, decoded);
  if (FAILED(result)) return false;
  pixels_ = std::move(decoded);
  FlipVertical();
  return true;
}

void Image::FlipVertical() {
  const size_t rowBytes = static_cast<size_t>(pixels_.Width()) * imaging::Bitmap::kBytesPerPixel;
  // Swaps the outer rows pairwise towards the middle; with an odd height the middle row stays, so
  // height 5 swaps rows 0↔4 and 1↔3.
  for (int32_t top = 0, bottom = pixels_.Height() - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels_.Row(top), pixels_.Row(top) + rowBytes, pixels_.Row(bottom));
  }
}

bool Image::Crop(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x < 0 || y < 0 || width < 1 || height < 1) return false;
  // The sums are taken in 64 bits so that a large x plus width cannot overflow past the check.
  if (int64_t{x} + width > GetWidth() || int64_t{y} + height > GetHeight()) return false;
  imaging::Bitmap cropped;
  if (FAILED(cropped.Create(width, height))) return false;
  // Stored bottom first: the picture's rows y .. y+height-1 from the top are
  // the stored rows counted from the end.
  const int32_t firstStored = GetHeight() - y - height;
  for (int32_t row = 0; row < height; ++row) {
    std::memcpy(cropped.Row(row),
                pixels_.Row(firstStored + row) + static_cast<size_t>(x) * imaging::Bitmap::kBytesPerPixel,
                static_cast<size_t>(width) * imaging::Bitmap::kBytesPerPixel);
  }
  pixels_ = std::move(cropped);
  return true;
}

bool Image::Resize(int32_t width, int32_t height) {
  return SUCCEEDED(imaging::ScaleBilinear(pixels_, {width, height}, pixels_));
}

bool Image::RescaleForTexture() {
  if (!IsLoaded()) return false;
  // bit_ceil rounds up to a power of two; for example, 100 × 64 becomes 128 × 64.
  const auto width = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(GetWidth())));
  const auto height = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(GetHeight())));
  // An image whose sides already fit is left as it is and counts as success.
  if (width == GetWidth() && height == GetHeight()) return true;
  return Resize(width, height);
}

bool Image::ResizeForTexture() {
  if (!IsLoaded()) return false;
  const auto width = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(GetWidth())));
  const auto height = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(GetHeight())));
  if (width == GetWidth() && height == GetHeight()) return true;
  imaging::Bitmap canvas;
  if (FAILED(canvas.Create(width, height))) return false;
  const size_t rowBytes = static_cast<size_t>(GetWidth()) * imaging::Bitmap::kBytesPerPixel;
  // Each stored row goes to the same canvas row at column 0, so the picture sits at the
  // stored-first corner; the rest of the canvas stays as Create made it.
  for (int32_t row = 0; row < GetHeight(); ++row) std::memcpy(canvas.Row(row), pixels_.Row(row), rowBytes);
  pixels_ = std::move(canvas);
  return true;
}

std::shared_ptr<const Texture> Image::CreateTexture() const {
  if (!IsLoaded()) return nullptr;
  return std::make_shared<const Texture>(pixels_);
}

}  // namespace nuvex
