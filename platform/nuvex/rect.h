// The engine's rectangle of texture coordinates and other fractions: four
// 16.16 fixed-point values (65536 is 1.0).
#pragma once

#include <cstdint>

namespace nuvex {

struct RectF {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const RectF&) const = default;
};

}  // namespace nuvex
