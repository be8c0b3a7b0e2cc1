// Number helpers that scripts reach through the core module.
#pragma once

#include <cstdint>

namespace Velora::Services {

struct NumberUtilities {
  // The decimal digit at `position` (1 for the units, 2 for the tens, ...),
  // negative for a negative number; 0 past the ten digits a 32-bit number
  // can have. Computed in 64 bits, where no power of ten used overflows.
  static int32_t GetDigit(int32_t number, int32_t position);
};

}  // namespace Velora::Services
