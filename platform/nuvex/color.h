// The engine's colour: four bytes in the order red, green, blue, alpha.
#pragma once

#include <cstdint>

namespace nuvex {

struct Color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace nuvex
