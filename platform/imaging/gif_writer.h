// Writing GIF files, for the computer side of the device (pictures put on
// the phone) and for tests: the phone itself has no GIF encoder, so this is
// not one of InstalledEncoders().
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace imaging {

// One frame in a fixed palette of 3 bits red, 3 green and 2 blue; alpha is
// dropped. E_FAIL for an empty bitmap, a side beyond 65535 or a giflib that
// cannot be loaded.
HRESULT EncodeGif(const Bitmap& bitmap, std::vector<uint8_t>& out);

}  // namespace imaging
