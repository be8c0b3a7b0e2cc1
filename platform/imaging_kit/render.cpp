/*
 * Does the pixel work of a render on 4-byte pixels whose first three bytes are blue, green and
 * red. Raw input becomes such a bitmap, TurnClockwise and Cut give the turned and cropped picture,
 * and FillCovering scales it to cover the target and hands the centred window to WriteRgb565.
 */
#include "platform/imaging_kit/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imaging/scale.h"

namespace imaging_kit {
namespace {

// Where pixel (x, y) of the turned picture comes from in the source.
void SourceOf(int32_t quarterTurns, int32_t x, int32_t y, int32_t width, int32_t height, int32_t& sx, int32_t& sy) {
  // For one clockwise quarter turn the output is as wide as the source is tall; with a 4×3 source,
  // output (0, 0) comes from source (0, 2), its bottom-left pixel.
  switch (quarterTurns) {
    case 1:
      sx = y;
      sy = height - 1 - x;
      break;
    case 2:
      sx = width - 1 - x;
      sy = height - 1 - y;
      break;
    case 3:
      sx = width - 1 - y;
      sy = x;
      break;
    default:
      sx = x;
      sy = y;
      break;
  }
}

uint16_t ToRgb565(const uint8_t* bgra) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue: bytes B 255, G 128, R 0 give 0x041F.
  return static_cast<uint16_t>((bgra[2] >> 3) << 11 | (bgra[1] >> 2) << 5 | bgra[0] >> 3);
}

bool IsValidDescription(const PixelDescription& d, int32_t bytesPerPixel) {
  if (!d.memory || !d.memory->data || d.width < 1 || d.height < 1 || d.width > kMaxSide || d.height > kMaxSide) {
    return false;
  }
  if (d.stride < d.width * bytesPerPixel) return false;
  // Width times 4 stays within int32 for sides up to kMaxSide, but stride times height is compared
  // in 64 bits so a large stride cannot wrap.
  return uint64_t{d.memory->length} >= static_cast<uint64_t>(d.stride) * static_cast<uint64_t>(d.height);
}

}  // namespace

imaging::Bitmap TurnClockwise(const imaging::Bitmap& source, int32_t quarterTurns) {
  quarterTurns &= 3;
  if (quarterTurns == 0) return source;
  const bool swaps = quarterTurns % 2 == 1;
  const int32_t width = swaps ? source.Height() : source.Width();
  const int32_t height = swaps ? source.Width() : source.Height();
  imaging::Bitmap out;
  if (FAILED(out.Create(width, height))) return {};
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = out.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      int32_t sx = 0;
      int32_t sy = 0;
      SourceOf(quarterTurns, x, y, source.Width(), source.Height(), sx, sy);
      std::memcpy(row + x * 4, source.Row(sy) + sx * 4, 4);
    }
  }
  return out;
}

HRESULT Cut(const imaging::Bitmap& source, CropRect rect, imaging::Bitmap& out) {
  const int32_t left = std::clamp(rect.x, 0, source.Width());
  const int32_t top = std::clamp(rect.y, 0, source.Height());
  // Clamping right and bottom from left and top keeps the sides non-negative: a 100×80 source and
  // rect (90, -5, 20, 10) give 10×5 from (90, 0).
  const int32_t right = std::clamp(rect.x + rect.width, left, source.Width());
  const int32_t bottom = std::clamp(rect.y + rect.height, top, source.Height());
  imaging::Bitmap cut;
  if (right == left || bottom == top || FAILED(cut.Create(right - left, bottom - top))) return E_INVALIDARG;
  for (int32_t y = top; y < bottom; ++y) {
    std::memcpy(cut.Row(y - top), source.Row(y) + left * 4, static_cast<size_t>(right - left) * 4);
  }
  out = std::move(cut);
  return S_OK;
}

HRESULT FillCovering(const imaging::Bitmap& picture, const PixelDescription& target) {
  if (picture.IsEmpty() || !IsValidDescription(target, 2) || target.format != kColorRgb565) return E_INVALIDARG;
  // The larger ratio makes both sides reach the target: 400×300 into 200×200 takes 2/3, covering
  // 267×200, and the window starts 33 pixels from the left.
  const float scale = std::max(static_cast<float>(target.width) / static_cast<float>(picture.Width()),
                               static_cast<float>(target.height) / static_cast<float>(picture.Height()));
  // The max with the target's sides keeps a float rounding below them from leaving the window
  // short.
  const imaging::Size covering{
      std::max(target.width, static_cast<int32_t>(std::ceil(static_cast<float>(picture.Width()) * scale))),
      std::max(target.height, static_cast<int32_t>(std::ceil(static_cast<float>(picture.Height()) * scale)))};
  imaging::Bitmap scaled;
  const HRESULT hr = imaging::ScaleBilinear(picture, covering, scaled);
  if (FAILED(hr)) return hr;
  return WriteRgb565(scaled, (covering.width - target.width) / 2, (covering.height - target.height) / 2, target);
}

HRESULT WriteRgb565(const imaging::Bitmap& picture, int32_t left, int32_t top, const PixelDescription& target) {
  if (!IsValidDescription(target, 2) || target.format != kColorRgb565 || left < 0 || top < 0 ||
      left + target.width > picture.Width() || top + target.height > picture.Height()) {
    return E_INVALIDARG;
  }
  for (int32_t y = 0; y < target.height; ++y) {
    const uint8_t* from = picture.Row(top + y) + left * 4;
    // Rows are stride bytes apart, and memcpy writes each pixel without needing 2-byte alignment.
    uint8_t* to = target.memory->data + static_cast<size_t>(y) * static_cast<size_t>(target.stride);
    for (int32_t x = 0; x < target.width; ++x) {
      const uint16_t pixel = ToRgb565(from + x * 4);
      std::memcpy(to + x * 2, &pixel, 2);
    }
  }
  return S_OK;
}

static int32_t RawBytesPerPixel(const PixelDescription& raw) {
  if (raw.format == kColorRgb565) return 2;
  // A stride that holds width × 4 bytes means 4-byte pixels: width 10 with stride 40 gives 4, and
  // with stride 32 it gives 3.
  return raw.stride >= raw.width * 4 ? 4 : 3;
}

bool HoldsRaw(const PixelDescription& raw) {
  return (raw.format == kColorRgb565 || raw.format == kColorTrueColour) &&
         IsValidDescription(raw, RawBytesPerPixel(raw));
}

HRESULT FromRaw(const PixelDescription& raw, imaging::Bitmap& out) {
  if (!HoldsRaw(raw)) return E_INVALIDARG;
  const bool is565 = raw.format == kColorRgb565;
  const int32_t bytesPerPixel = RawBytesPerPixel(raw);
  imaging::Bitmap bitmap;
  const HRESULT hr = bitmap.Create(raw.width, raw.height);
  if (FAILED(hr)) return hr;
  for (int32_t y = 0; y < raw.height; ++y) {
    const uint8_t* from = raw.memory->data + static_cast<size_t>(y) * static_cast<size_t>(raw.stride);
    uint8_t* to = bitmap.Row(y);
    for (int32_t x = 0; x < raw.width; ++x, to += 4) {
      if (is565) {
        uint16_t pixel = 0;
        std::memcpy(&pixel, from + x * 2, 2);
        const uint32_t r = pixel >> 11 & 0x1F, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
        // Repeating the top bits fills the low ones, so a 5-bit 31 becomes 255 and 0 stays 0.
        to[0] = static_cast<uint8_t>(b << 3 | b >> 2);
        to[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        to[2] = static_cast<uint8_t>(r << 3 | r >> 2);
      } else {
        // Only B, G and R are copied; a fourth input byte is ignored and alpha is set opaque
        // below.
        std::memcpy(to, from + x * bytesPerPixel, 3);
      }
      to[3] = 255;
    }
  }
  out = std::move(bitmap);
  return S_OK;
}

}  // namespace imaging_kit
