#include "services/launcher/image_from_icon.h"

#include "platform/imaging/decoder.h"
#include "platform/imaging/scale.h"

namespace Velora::Services::Launcher {
namespace {

constexpr size_t kAlpha = 3;  // B, G, R, A in memory

// The mask is the picture's own transparency: where it is fully transparent
// the icon shows what lies behind it.
void ApplyMask(const imaging::Bitmap& mask, imaging::Bitmap& colour) {
  for (int32_t y = 0; y < colour.Height(); ++y) {
    const uint8_t* maskRow = mask.Row(y);
    uint8_t* row = colour.Row(y);
    for (int32_t x = 0; x < colour.Width(); ++x) {
      const size_t at = static_cast<size_t>(x) * imaging::Bitmap::kBytesPerPixel + kAlpha;
      row[at] = maskRow[at] == 0 ? 0 : 0xFF;
    }
  }
}

}  // namespace

std::shared_ptr<nuvex::Image> CreateImageFromIcon(HICON icon, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return nullptr;
  const auto picture = ce::IconPicture(icon);
  imaging::Bitmap decoded;
  if (!picture || FAILED(imaging::DecodeImageFile(*picture, decoded))) return nullptr;
  imaging::Bitmap scaled;
  if (FAILED(imaging::ScaleBilinear(decoded, {width, height}, scaled))) return nullptr;
  imaging::Bitmap colour = scaled;
  ApplyMask(scaled, colour);
  auto image = std::make_shared<nuvex::Image>();
  if (!image->LoadMemory(colour.Row(0), width, height, 32, colour.Stride())) return nullptr;
  // The engine keeps its rows bottom first.
  image->FlipVertical();
  return image;
}

}  // namespace Velora::Services::Launcher
