// Resampling pictures to another size.
#pragma once

#include "platform/imaging/bitmap.h"

namespace imaging {

// The largest size of the picture's proportions inside the box, by the
// platform's rule: the scale factors sx = box width ÷ width and sy = box
// height ÷ height are single-precision floats; when sx < sy the size is
// (box width, height × sx), else (width × sy, box height), the computed side
// truncated. A side may truncate to 0 for extreme proportions; scaling to it
// then fails. Enlarges as readily as it shrinks.
Size FitInside(Size picture, Size box);

// Bilinear resampling with pixel centres aligned (a same-size copy is exact),
// each channel weighted on its own. E_FAIL for an empty source, E_INVALIDARG
// for a side below 1; `out` is only replaced on success.
HRESULT ScaleBilinear(const Bitmap& source, Size size, Bitmap& out);

// ScaleBilinear to FitInside of the box.
HRESULT ScaleToFit(const Bitmap& source, Size box, Bitmap& out);

}  // namespace imaging
