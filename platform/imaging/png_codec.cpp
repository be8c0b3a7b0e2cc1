/*
 * Decodes PNG bytes into a BGRA Bitmap and encodes a Bitmap back to PNG through libpng's
 * simplified interface, reached through the table ProcessPng loads. Both fail with E_FAIL while
 * libpng is unavailable. Each call prepares a png_image, lets libpng convert to or from BGRA, and
 * replaces `out` only when every step succeeded.
 */
#include "platform/imaging/png_codec.h"

#include <new>

#include "platform/imaging/png_functions.h"

namespace imaging {

HRESULT DecodePng(std::span<const uint8_t> data, Bitmap& out) {
  const PngFunctions* png = ProcessPng();
  if (png == nullptr) return E_FAIL;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png->beginReadFromMemory(&image, data.data(), data.size())) return E_FAIL;
  image.format = PNG_FORMAT_BGRA;
  Bitmap decoded;
  // A failed Create leaves the begun read's state allocated, so it is freed before returning.
  const HRESULT created = decoded.Create(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  if (FAILED(created)) {
    png->free(&image);
    return created;
  }
  // finish_read frees the reader's state on success and on failure.
  if (!png->finishRead(&image, nullptr, decoded.Row(0), decoded.Stride(), nullptr)) return E_FAIL;
  out = std::move(decoded);
  return S_OK;
}

HRESULT EncodePng(const Bitmap& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return E_FAIL;
  const PngFunctions* png = ProcessPng();
  if (png == nullptr) return E_FAIL;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PNG_FORMAT_BGRA;
  // The first call only measures; the second writes into a buffer of that size.
  png_alloc_size_t size = 0;
  if (!png->writeToMemory(&image, nullptr, &size, 0, bitmap.Row(0), bitmap.Stride(), nullptr)) return E_FAIL;
  std::vector<uint8_t> encoded;
  try {
    encoded.resize(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!png->writeToMemory(&image, encoded.data(), &size, 0, bitmap.Row(0), bitmap.Stride(), nullptr)) {
    return E_FAIL;
  }
  // The second call reports the bytes it actually wrote, and the buffer is trimmed to that count.
  encoded.resize(size);
  out = std::move(encoded);
  return S_OK;
}

}  // namespace imaging
