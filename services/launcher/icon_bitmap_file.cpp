#include "services/launcher/icon_bitmap_file.h"

#include <cstring>

namespace Velora::Services::Launcher {
namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kBitFields = 3;
constexpr size_t kAlpha = 3;  // B, G, R, A in memory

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
    std::memcpy(out, colour.Row(y), rowBytes);
    const uint8_t* maskRow = mask.Row(y);
    for (size_t x = 0; x < width; ++x) {
      const size_t alpha = x * imaging::Bitmap::kBytesPerPixel + kAlpha;
      out[alpha] = maskRow[alpha] == 0 ? 0 : 0xFF;
    }
  }
}

}  // namespace Velora::Services::Launcher
