// A decoded picture in the phone's 32-bit ARGB format. ARGB32 names the
// channels from the high byte of a little-endian word down, so in memory each
// pixel is B, G, R, A; alpha is straight (not premultiplied). Rows run top to
// bottom, `Stride()` bytes apart: callers step by the stride, never by
// width × 4, so that a padded layout stays possible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ce/errors.h"

namespace imaging {

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The pixels of a bitmap as its lock hands them out.
struct BitmapData {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  const uint8_t* scan0 = nullptr;
};

class Bitmap {
 public:
  static constexpr int32_t kBytesPerPixel = 4;
  // A picture larger than this (in pixels) is refused rather than allocated:
  // a hostile header must not be able to ask for gigabytes.
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  // Transparent black pixels of that size. E_INVALIDARG for a side below 1,
  // E_OUTOFMEMORY beyond kMaxPixels; the bitmap is unchanged on failure.
  HRESULT Create(int32_t width, int32_t height);
  // Pixels of that size copied from rows `stride` bytes apart, with no
  // clearing first; E_INVALIDARG also for a stride below width × 4, and
  // otherwise as Create.
  HRESULT CreateFrom(int32_t width, int32_t height, const uint8_t* rows, int64_t stride);

  bool IsEmpty() const { return width_ == 0; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  int32_t Stride() const { return stride_; }

  uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
  const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_); }

  // Read access to every row at once; scan0 is null for an empty bitmap.
  BitmapData LockBits() const;

 private:
  // Checks the size and has `fill` make the pixels, `bytes` of them without
  // padding; the bitmap is unchanged on failure.
  HRESULT Build(int32_t width, int32_t height,
                const std::function<void(std::vector<uint8_t>& pixels, size_t bytes)>& fill);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace imaging
