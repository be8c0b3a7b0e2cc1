// Decoding picture files of the device: JPEG and PNG, told apart by their
// leading bytes, not by the file's name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/imaging/bitmap.h"

namespace imaging {

// E_FAIL for bytes of no supported format or a damaged picture; `out` is only
// replaced on success.
HRESULT DecodeImage(std::span<const uint8_t> data, Bitmap& out);

// The file at a CE path. HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when the
// path leaves the device, the read failures of ReadHostFile, then as DecodeImage.
HRESULT DecodeImageFile(std::u16string_view cePath, Bitmap& out);

}  // namespace imaging
