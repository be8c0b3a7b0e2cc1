// PNG through libpng's simplified interface, which converts every colour type
// and bit depth to 8-bit BGRA.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace imaging {

// E_FAIL for data libpng rejects and when libpng cannot be loaded; `out` is
// only replaced on success.
HRESULT DecodePng(std::span<const uint8_t> data, Bitmap& out);

// Lossless, alpha kept.
HRESULT EncodePng(const Bitmap& bitmap, std::vector<uint8_t>& out);

}  // namespace imaging
