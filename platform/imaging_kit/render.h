// The pixel work of a render: quarter turns, the crop, the cover scaling and
// the 5-6-5 conversion.
#pragma once

#include <cstdint>

#include "platform/imaging/bitmap.h"
#include "platform/imaging_kit/kit_types.h"

namespace imaging_kit {

struct CropRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The picture turned clockwise by that many quarter turns (0 … 3).
imaging::Bitmap TurnClockwise(const imaging::Bitmap& source, int32_t quarterTurns);

// The rectangle cut out of the picture, clamped to it; E_INVALIDARG when
// nothing of it lies inside.
HRESULT Cut(const imaging::Bitmap& source, CropRect rect, imaging::Bitmap& out);

// Scales the picture so that it covers the target and writes its centred
// part into every target pixel as 5-6-5.
HRESULT FillCovering(const imaging::Bitmap& picture, const PixelDescription& target);

// The picture's pixels from (left, top) on, as many as the target holds,
// as 5-6-5. E_INVALIDARG when the target reaches beyond the picture.
HRESULT WriteRgb565(const imaging::Bitmap& picture, int32_t left, int32_t top, const PixelDescription& target);

// Whether the description's memory holds the pixels it describes in a known
// format, with sides 1 … kMaxSide.
bool HoldsRaw(const PixelDescription& raw);

// Raw pixels (5-6-5 or true colour) as a bitmap; E_INVALIDARG unless HoldsRaw.
HRESULT FromRaw(const PixelDescription& raw, imaging::Bitmap& out);

}  // namespace imaging_kit
