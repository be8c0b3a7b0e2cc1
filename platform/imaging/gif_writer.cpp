/*
 * Encodes a bitmap as a single-frame GIF89 through the run-time giflib. A fixed 256-entry palette
 * is built from PaletteColour, each pixel is mapped into it by PaletteIndex, and WriteBytes
 * appends giflib's output to a local vector that replaces `out` only when every step and the close
 * succeed.
 */
#include "platform/imaging/gif_writer.h"

#include "platform/imaging/gif_functions.h"

namespace imaging {
namespace {

constexpr int kColours = 256;

// giflib's output goes to the vector passed as user data to encodeOpen.
int WriteBytes(GifFileType* file, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(file->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

GifByteType PaletteIndex(const uint8_t* bgra) {
  // Top 3 bits of red to bits 7-5, of green to 4-2, top 2 of blue to 1-0: R 64, G 128, B 255 give
  // 64 + 16 + 3 = 83.
  return static_cast<GifByteType>((bgra[2] >> 5) << 5 | (bgra[1] >> 5) << 2 | (bgra[0] >> 6));
}

// Each index's colour: the middle of the range its bits stand for, with
// full intensity at the top.
GifColorType PaletteColour(int index) {
  const auto widen = [](int value, int bits) {
    const int maximum = (1 << bits) - 1;
    return static_cast<GifByteType>(value * 255 / maximum);
  };
  // Index 83 gives red 2*255/7 = 72, green 4*255/7 = 145 and blue 3*255/3 = 255.
  return {widen(index >> 5, 3), widen((index >> 2) & 7, 3), widen(index & 3, 2)};
}

}  // namespace

HRESULT EncodeGif(const Bitmap& bitmap, std::vector<uint8_t>& out) {
  // GIF screen and image sides are 16-bit fields.
  if (bitmap.IsEmpty() || bitmap.Width() > 65535 || bitmap.Height() > 65535) return E_FAIL;
  const GifFunctions* gif = ProcessGif();
  if (gif == nullptr) return E_FAIL;
  std::vector<uint8_t> encoded;
  int error = 0;
  GifFileType* file = gif->encodeOpen(&encoded, WriteBytes, &error);
  if (file == nullptr) return E_FAIL;
  ColorMapObject* colours = gif->makeMapObject(kColours, nullptr);
  bool written = colours != nullptr;
  if (written) {
    for (int i = 0; i < kColours; ++i) colours->Colors[i] = PaletteColour(i);
    gif->setGifVersion(file, true);
    // 8 bits of colour resolution, background index 0 and the palette as the global map; the image
    // covers the screen, is not interlaced and has no local map.
    written = gif->putScreenDesc(file, bitmap.Width(), bitmap.Height(), 8, 0, colours) == GIF_OK &&
              gif->putImageDesc(file, 0, 0, bitmap.Width(), bitmap.Height(), false, nullptr) == GIF_OK;
  }
  std::vector<GifByteType> line(static_cast<size_t>(bitmap.Width()));
  for (int32_t y = 0; written && y < bitmap.Height(); ++y) {
    // Four bytes per pixel, B, G, R, A; alpha is not read.
    for (int32_t x = 0; x < bitmap.Width(); ++x) line[static_cast<size_t>(x)] = PaletteIndex(bitmap.Row(y) + x * 4);
    written = gif->putLine(file, line.data(), bitmap.Width()) == GIF_OK;
  }
  gif->freeMapObject(colours);
  // Close runs even after a failure, since it ends the handle; a failed close fails the encode
  // too.
  if (gif->encodeClose(file, &error) != GIF_OK) written = false;
  if (!written) return E_FAIL;
  out = std::move(encoded);
  return S_OK;
}

}  // namespace imaging
