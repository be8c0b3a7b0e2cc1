/*
 * Serialises 16-bit 5-6-5 pixels into an in-memory bitmap file: a 66-byte header written field by
 * field in little-endian order, followed by the rows flipped bottom-up and padded.
 */
#include "services/media/camera_album/bitmap_file.h"

#include <cstring>
#include <new>

namespace Velora::Services::CameraAlbum {
namespace {

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

}  // namespace

bool WriteBitmap(int32_t width, int32_t height, const uint8_t* pixels, int32_t pixelStride, std::vector<uint8_t>& out) {
  if (width < 1 || height < 1 || !pixels) return false;
  const uint32_t rowBytes = static_cast<uint32_t>(width) * 2;
  // Rounds each row up to four bytes: width 3 gives 6 bytes and a stride of 8, and the padding
  // stays zero from the fill.
  const uint32_t fileStride = (rowBytes + 3) & ~3u;
  const uint32_t imageBytes = fileStride * static_cast<uint32_t>(height);
  std::vector<uint8_t> file;
  try {
    file.assign(kBitmapHeaderBytes + imageBytes, 0);
  } catch (const std::bad_alloc&) {
    // On allocation failure `out` is left untouched.
    return false;
  }
  uint8_t* h = file.data();
  // 0x4D42 written little-endian gives "BM"; compression 3 at offset 30 and the masks at 54 to 62
  // declare the 5-6-5 fields.
  Put16(h, 0x4D42);
  Put32(h + 2, static_cast<uint32_t>(file.size()));
  Put32(h + 10, kBitmapHeaderBytes);
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<uint32_t>(width));
  Put32(h + 22, static_cast<uint32_t>(height));
  Put16(h + 26, 1);
  Put16(h + 28, 16);
  Put32(h + 30, 3);
  Put32(h + 34, imageBytes);
  Put32(h + 46, 3);
  Put32(h + 54, 0xF800);
  Put32(h + 58, 0x07E0);
  Put32(h + 62, 0x001F);
  for (int32_t y = 0; y < height; ++y) {
    // File row y takes source row height − 1 − y, so the top source row is stored last, as the
    // positive height requires.
    const uint8_t* row = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(pixelStride);
    std::memcpy(h + kBitmapHeaderBytes + static_cast<size_t>(y) * fileStride, row, rowBytes);
  }
  out = std::move(file);
  return true;
}

}  // namespace Velora::Services::CameraAlbum
