/*
 * Fills each four-byte pixel with two gradients plus seeded noise, a third gradient XORed with the
 * seed, and 255 in the last byte.
 */
#include "bench/generated_photos.h"

namespace velora::bench {

imaging::Bitmap GeneratedPhoto(int seed, int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  bitmap.Create(width, height);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      // Noise lies in 0..22; for x = 1, y = 0, seed 0 it is 7919 % 23 = 7.
      const uint32_t noise = (static_cast<uint32_t>(x) * 7919u + static_cast<uint32_t>(y) * 104729u + seed) % 23u;
      row[x * 4 + 0] = static_cast<uint8_t>((x / 12 + seed * 5) + noise);
      row[x * 4 + 1] = static_cast<uint8_t>((y / 8) + noise);
      row[x * 4 + 2] = static_cast<uint8_t>(((x + y) / 20) ^ seed);
      row[x * 4 + 3] = 255;
    }
  }
  return bitmap;
}

}  // namespace velora::bench
