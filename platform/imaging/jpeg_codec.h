// JPEG through libjpeg-turbo, which converts to and from BGRA itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace imaging {

// E_FAIL for data libjpeg rejects (truncated, CMYK, not a JPEG) and when
// libjpeg cannot be loaded; `out` is only replaced on success. Alpha becomes
// 255.
HRESULT DecodeJpeg(std::span<const uint8_t> data, Bitmap& out);

// The same, shrunk while decoding by libjpeg-turbo's DCT scaling (in
// eighths) as far as the result still covers `cover` on both sides; a
// picture smaller than that decodes at its own size. Pictures beyond
// Bitmap::kMaxPixels are refused before anything is allocated.
HRESULT DecodeJpegCovering(std::span<const uint8_t> data, Size cover, Bitmap& out);

// The picture's size from its header, without decoding.
HRESULT ReadJpegSize(std::span<const uint8_t> data, Size& size);

// Quality 0 to 100 as libjpeg's scale; alpha is dropped.
HRESULT EncodeJpeg(const Bitmap& bitmap, int32_t quality, std::vector<uint8_t>& out);

}  // namespace imaging
