// The thumbnail as a 16-bit Windows bitmap file (5-6-5 bit fields, rows
// bottom-up), the form the engine's images load from memory.
#pragma once

#include <cstdint>
#include <vector>

namespace Velora::Services::CameraAlbum {

inline constexpr uint32_t kBitmapHeaderBytes = 66;

// From top-down rows `pixelStride` bytes apart. Each file row is padded to a
// multiple of four bytes, as every bitmap reader expects; for the thumbnail
// widths (128, 256) that is exactly w × 2. False when the memory cannot be had.
bool WriteBitmap(int32_t width, int32_t height, const uint8_t* pixels, int32_t pixelStride, std::vector<uint8_t>& out);

}  // namespace Velora::Services::CameraAlbum
