// Windows bitmap files, read and written by our own code: 1, 4 and 8 bits
// with a palette, 16 bits (5-5-5, or any bit fields), 24 and 32 bits, rows
// stored bottom-up (positive height) or top-down (negative height).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace imaging {

// The width and height a bitmap file's header gives; E_FAIL for a header
// that is not one of a bitmap file.
HRESULT ReadBmpSize(std::span<const uint8_t> data, Size& size);

// What the top byte of a 32-bit bit-field pixel is when the header names no
// alpha mask: the imaging interface leaves it out (opaque pictures), the
// engine reads it as alpha when the colour masks leave that byte free.
enum class BmpFreeTopByte { Ignored, Alpha };

// E_FAIL for a damaged or compressed (RLE) file or pixel data that would
// lie beyond its end; a picture beyond Bitmap::kMaxPixels is refused before
// anything is allocated. Alpha comes from a bit field that names it, else
// 255. `out` is only replaced on success.
HRESULT DecodeBmp(std::span<const uint8_t> data, Bitmap& out, BmpFreeTopByte freeTopByte = BmpFreeTopByte::Ignored);

// A 24-bit file, bottom-up; alpha is dropped.
HRESULT EncodeBmp(const Bitmap& bitmap, std::vector<uint8_t>& out);

}  // namespace imaging
