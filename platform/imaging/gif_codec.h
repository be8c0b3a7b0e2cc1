// GIF through giflib: the first frame only, drawn onto the logical screen.
#pragma once

#include <span>

#include "platform/imaging/bitmap.h"

namespace imaging {

// The logical screen with the first frame at its place; pixels the frame
// leaves out and the frame's transparent colour are transparent black.
// E_FAIL for data giflib rejects, a screen with a side of 0 or a giflib that
// cannot be loaded; a screen beyond Bitmap::kMaxPixels is refused before
// anything is allocated. `out` is only replaced on success.
HRESULT DecodeGif(std::span<const uint8_t> data, Bitmap& out);

}  // namespace imaging
