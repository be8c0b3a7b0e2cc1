// The block in which an icon travels to the engine's in-memory image loader:
// a bottom-up 32-bit bitmap file with bit-field masks (a 14-byte file header,
// the 40-byte information header, the red, green and blue masks, then the
// pixels from offset 66), alpha in each pixel's top byte.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace Velora::Services::Launcher {

inline constexpr uint32_t kIconBitmapPixelOffset = 66;

// The colour picture's pixels with alpha 0 where the mask is transparent
// (its alpha is 0) and 0xFF everywhere else; colours stay as drawn. The two
// bitmaps are of one size, top row first.
std::vector<uint8_t> IconBitmapFile(const imaging::Bitmap& colour, const imaging::Bitmap& mask);

// The same pixels without the headers: width × height 32-bit values, bottom
// row first, written from `out` on.
void WriteIconRows(const imaging::Bitmap& colour, const imaging::Bitmap& mask, uint8_t* out);

}  // namespace Velora::Services::Launcher
