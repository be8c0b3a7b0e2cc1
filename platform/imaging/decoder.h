// Decoding picture files of the device: JPEG, PNG, GIF (first frame) and
// Windows bitmaps, told apart by their leading bytes, not by the file's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/imaging/bitmap.h"

namespace imaging {

// The picture's size from its header alone, before anything is decoded.
// E_FAIL for bytes of no supported format or a header that gives no size.
HRESULT ReadImageSize(std::span<const uint8_t> data, Size& size);

// "image/jpeg", "image/png", "image/gif" or "image/bmp" by the leading
// bytes; empty for none of them.
std::u16string_view ImageMimeType(std::span<const uint8_t> data);

// E_FAIL for bytes of no supported format or a damaged picture; `out` is only
// replaced on success.
HRESULT DecodeImage(std::span<const uint8_t> data, Bitmap& out);

// For a picture about to be scaled down to `cover`: a JPEG is shrunk while
// decoding as far as it still covers that size; other formats decode whole.
HRESULT DecodeImageCovering(std::span<const uint8_t> data, Size cover, Bitmap& out);

// The file at a CE path. HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when the
// path leaves the device, the read failures of ReadHostFile, then as DecodeImage.
HRESULT DecodeImageFile(std::u16string_view cePath, Bitmap& out);

// The file at a host path the caller has already mapped: the read failures of
// ReadHostFile, then as DecodeImage.
HRESULT DecodeHostImageFile(const std::filesystem::path& hostPath, Bitmap& out);

}  // namespace imaging
