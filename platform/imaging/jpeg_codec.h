// JPEG through libjpeg-turbo, which converts to and from BGRA itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace imaging {

// E_FAIL for data libjpeg rejects (truncated, CMYK, not a JPEG); `out` is
// only replaced on success. Alpha becomes 255.
HRESULT DecodeJpeg(std::span<const uint8_t> data, Bitmap& out);

// Quality 0 to 100 as libjpeg's scale; alpha is dropped.
HRESULT EncodeJpeg(const Bitmap& bitmap, int32_t quality, std::vector<uint8_t>& out);

}  // namespace imaging
