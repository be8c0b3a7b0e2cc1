#include "platform/imaging/bitmap.h"

#include <new>

namespace imaging {

HRESULT Bitmap::Create(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return E_INVALIDARG;
  if (int64_t{width} * int64_t{height} > kMaxPixels) return E_OUTOFMEMORY;
  const int32_t stride = width * kBytesPerPixel;
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  stride_ = stride;
  return S_OK;
}

BitmapData Bitmap::LockBits() const { return {width_, height_, stride_, pixels_.empty() ? nullptr : pixels_.data()}; }

}  // namespace imaging
