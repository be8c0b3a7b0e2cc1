// The growth rule of every text buffer: room for n code units is 8 below 8,
// else the smallest power of two strictly above n (n itself when that would
// overflow).
#pragma once

#include <cstdint>

namespace Bstrlib {

int32_t GrowthCapacity(int32_t n);

}  // namespace Bstrlib
