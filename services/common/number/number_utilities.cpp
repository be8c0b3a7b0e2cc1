/*
 * Picks one decimal digit out of a 32-bit number.
 */
#include "services/common/number/number_utilities.h"

namespace Velora::Services {
namespace {

constexpr int32_t kDigitsOf32Bits = 10;

}  // namespace

int32_t NumberUtilities::GetDigit(int32_t number, int32_t position) {
  if (position > kDigitsOf32Bits) return 0;
  int64_t divisor = 1;
  for (int32_t power = 2; power <= position; ++power) divisor *= 10;
  // For 4725 at position 2: divisor 10, 4725 % 100 = 25, 25 / 10 = 2.
  return static_cast<int32_t>((number % (divisor * 10)) / divisor);
}

}  // namespace Velora::Services
