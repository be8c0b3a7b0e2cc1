// The growth rule of every text buffer: room for n code units is 8 below 8,
// else the smallest power of two strictly above n (n itself when that would
// overflow).
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace Bstrlib {

// Inline: it sizes every new or grown buffer, and is a few instructions.
inline int32_t GrowthCapacity(int32_t n) {
  if (n < 8) return 8;
  const uint64_t target = std::bit_floor(static_cast<uint64_t>(n)) * 2;
  return target > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? n : static_cast<int32_t>(target);
}

}  // namespace Bstrlib
