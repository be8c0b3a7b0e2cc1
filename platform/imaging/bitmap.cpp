/*
 * Builds a bitmap's pixel buffer. Both creators hand Build a filler; Build checks the size, uses
 * the unpadded stride of width × 4, and replaces the members only after the filler succeeds.
 */
#include "platform/imaging/bitmap.h"

#include <new>

namespace imaging {

HRESULT Bitmap::Create(int32_t width, int32_t height) {
  return Build(width, height, [](std::vector<uint8_t>& pixels, size_t bytes) { pixels.assign(bytes, 0); });
}

HRESULT Bitmap::CreateFrom(int32_t width, int32_t height, const uint8_t* rows, int64_t stride) {
  // The stride check is skipped for a width below 1 so that Build reports the size error. A larger
  // stride is allowed, and its padding is dropped row by row.
  if (rows == nullptr || (width >= 1 && stride < int64_t{width} * kBytesPerPixel)) return E_INVALIDARG;
  return Build(width, height, [&](std::vector<uint8_t>& pixels, size_t bytes) {
    const auto rowBytes = static_cast<size_t>(width) * kBytesPerPixel;
    // Equal strides mean the source rows are contiguous, so they are copied in one step.
    if (static_cast<size_t>(stride) == rowBytes) {
      pixels.assign(rows, rows + bytes);
      return;
    }
    pixels.reserve(bytes);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
      pixels.insert(pixels.end(), row, row + rowBytes);
    }
  });
}

HRESULT Bitmap::Build(int32_t width, int32_t height,
                      const std::function<void(std::vector<uint8_t>& pixels, size_t bytes)>& fill) {
  if (width < 1 || height < 1) return E_INVALIDARG;
  // The product is taken in 64 bits; 8192 × 8192 is exactly 2^26 and is accepted, while 8193 ×
  // 8192 is refused.
  if (int64_t{width} * int64_t{height} > kMaxPixels) return E_OUTOFMEMORY;
  const int32_t stride = width * kBytesPerPixel;
  std::vector<uint8_t> pixels;
  // The filler writes to a local vector, so an allocation failure leaves the bitmap unchanged.
  try {
    fill(pixels, static_cast<size_t>(stride) * static_cast<size_t>(height));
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
