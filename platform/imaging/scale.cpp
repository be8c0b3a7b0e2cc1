/*
 * Resizes BGRA bitmaps bilinearly and computes proportional fits. ScaleToFit picks a size with
 * FitInside. ScaleBilinear then builds per-column and per-row tap tables once and blends four
 * source pixels per channel for each target pixel.
 */
#include "platform/imaging/scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imaging {
namespace {

// For each target column or row: the two source indices and the weight of the second.
struct Tap {
  int32_t first;
  int32_t second;
  double weight;
};

// Maps target index i to source position (i + 0.5) × ratio − 0.5, clamped to the source. Shrinking
// 4 to 2: ratio 2, i = 0 gives 0.5 (taps 0 and 1, weight 0.5), i = 1 gives 2.5 (taps 2 and 3).
// Growing 2 to 4, the ends clamp to 0 and 1 with weight 0, so edge pixels repeat.
std::vector<Tap> Taps(int32_t sourceLength, int32_t targetLength) {
  std::vector<Tap> taps(static_cast<size_t>(targetLength));
  const double ratio = static_cast<double>(sourceLength) / static_cast<double>(targetLength);
  for (int32_t i = 0; i < targetLength; ++i) {
    const double position = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceLength - 1));
    const auto first = static_cast<int32_t>(position);
    taps[static_cast<size_t>(i)] = {first, std::min(first + 1, sourceLength - 1), position - first};
  }
  return taps;
}

}  // namespace

Size FitInside(Size picture, Size box) {
  if (picture.width < 1 || picture.height < 1) return {};
  const float sx = static_cast<float>(box.width) / static_cast<float>(picture.width);
  const float sy = static_cast<float>(box.height) / static_cast<float>(picture.height);
  // Example: 400 × 300 into 200 × 200 gives sx 0.5 and sy 0.667, so the width fills the box and
  // the height is 300 × 0.5 = 150.
  if (sx < sy) return {box.width, static_cast<int32_t>(static_cast<float>(picture.height) * sx)};
  return {static_cast<int32_t>(static_cast<float>(picture.width) * sy), box.height};
}

HRESULT ScaleBilinear(const Bitmap& source, Size size, Bitmap& out) {
  if (source.IsEmpty()) return E_FAIL;
  Bitmap scaled;
  const HRESULT created = scaled.Create(size.width, size.height);
  if (FAILED(created)) return created;
  const std::vector<Tap> columns = Taps(source.Width(), size.width);
  const std::vector<Tap> rows = Taps(source.Height(), size.height);
  constexpr int32_t kChannels = Bitmap::kBytesPerPixel;
  for (int32_t y = 0; y < size.height; ++y) {
    const Tap& row = rows[static_cast<size_t>(y)];
    const uint8_t* upper = source.Row(row.first);
    const uint8_t* lower = source.Row(row.second);
    uint8_t* target = scaled.Row(y);
    for (int32_t x = 0; x < size.width; ++x) {
      const Tap& column = columns[static_cast<size_t>(x)];
      const int32_t left = column.first * kChannels;
      const int32_t right = column.second * kChannels;
      for (int32_t c = 0; c < kChannels; ++c) {
        const double top = upper[left + c] + (upper[right + c] - upper[left + c]) * column.weight;
        const double bottom = lower[left + c] + (lower[right + c] - lower[left + c]) * column.weight;
        // Blends horizontally on both rows, then vertically; the result stays within 0 to 255, so
        // the rounded value fits the byte.
        target[x * kChannels + c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * row.weight));
      }
    }
  }
  out = std::move(scaled);
  return S_OK;
}

HRESULT ScaleToFit(const Bitmap& source, Size box, Bitmap& out) {
  if (source.IsEmpty()) return E_FAIL;
  return ScaleBilinear(source, FitInside(source.GetSize(), box), out);
}

}  // namespace imaging
