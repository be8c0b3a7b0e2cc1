/*
 * Doubles the largest power of two within n, so 100 and 64 both become 128.
 */
#include "foundation/growth_rule.h"

#include <bit>
#include <limits>

namespace Bstrlib {

int32_t GrowthCapacity(int32_t n) {
  if (n < 8) return 8;
  const uint64_t target = std::bit_floor(static_cast<uint64_t>(n)) * 2;
  return target > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? n : static_cast<int32_t>(target);
}

}  // namespace Bstrlib
