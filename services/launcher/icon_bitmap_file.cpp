#include "services/launcher/icon_bitmap_file.h"

#include <bit>
#include <cstring>

namespace Velora::Services::Launcher {
namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kBitFields = 3;
// B, G, R, A in memory: alpha is the top byte of a pixel read as a word.
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t kAlphaBits = 0xFF000000u;
constexpr size_t kBlock = 8;

// The colour's pixel with alpha 0 where the mask's pixel is fully
// transparent and 0xFF everywhere else.
uint32_t Masked(uint32_t colour, uint32_t mask) {
  return (colour & ~kAlphaBits) | ((mask & kAlphaBits) != 0 ? kAlphaBits : 0);
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> IconBitmapFile(const imaging::Bitmap& colour, const imaging::Bitmap& mask) {
  const auto width = static_cast<uint32_t>(colour.Width());
  const auto height = static_cast<uint32_t>(colour.Height());
  const uint32_t pixelBytes = width * height * 4;
  std::vector<uint8_t> file;
  file.reserve(kIconBitmapPixelOffset + pixelBytes);
  file.push_back('B');
  file.push_back('M');
  Put32(file, kIconBitmapPixelOffset + pixelBytes);
  Put32(file, 0);  // two reserved words
  Put32(file, kIconBitmapPixelOffset);
  Put32(file, kInfoHeaderBytes);
  Put32(file, width);
  Put32(file, height);  // positive: bottom row first
  Put16(file, 1);       // planes
  Put16(file, 32);
  Put32(file, kBitFields);
  Put32(file, pixelBytes);
  for (int i = 0; i < 4; ++i) Put32(file, 0);  // resolutions and colour counts
  Put32(file, 0x00FF0000);
  Put32(file, 0x0000FF00);
  Put32(file, 0x000000FF);
  file.resize(kIconBitmapPixelOffset + pixelBytes);
  WriteIconRows(colour, mask, file.data() + kIconBitmapPixelOffset);
  return file;
}

void WriteIconRows(const imaging::Bitmap& colour, const imaging::Bitmap& mask, uint8_t* out) {
  const auto width = static_cast<size_t>(colour.Width());
  const size_t rowBytes = width * imaging::Bitmap::kBytesPerPixel;
  for (int32_t y = colour.Height() - 1; y >= 0; --y, out += rowBytes) {
    const uint8_t* colourRow = colour.Row(y);
    const uint8_t* maskRow = mask.Row(y);
    size_t x = 0;
    // A block of pixels at a time, which the compiler does side by side: the
    // icon thread does this for every icon it makes.
    for (; x + kBlock <= width; x += kBlock) {
      uint32_t pixels[kBlock];
      uint32_t masks[kBlock];
      std::memcpy(pixels, colourRow + x * 4, sizeof pixels);
      std::memcpy(masks, maskRow + x * 4, sizeof masks);
      for (size_t i = 0; i < kBlock; ++i) pixels[i] = Masked(pixels[i], masks[i]);
      std::memcpy(out + x * 4, pixels, sizeof pixels);
    }
    for (; x < width; ++x) {
      uint32_t pixel = 0;
      uint32_t masked = 0;
      std::memcpy(&pixel, colourRow + x * 4, 4);
      std::memcpy(&masked, maskRow + x * 4, 4);
      pixel = Masked(pixel, masked);
      std::memcpy(out + x * 4, &pixel, 4);
    }
  }
}

}  // namespace Velora::Services::Launcher
