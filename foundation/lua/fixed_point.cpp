#include "foundation/lua/fixed_point.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace {

// The exponent at which a float's 24-bit mantissa already is its 16.16 value.
constexpr int kUnitShiftExponent = 134;
// 2^15: from here on the value no longer fits in 16.16.
constexpr uint32_t kFirstOutOfRangeExponent = 142;
constexpr uint32_t kSpecialExponent = 0xFF;

// Constants of the CORDIC iteration, in 14-bit fractions.
constexpr int32_t kTwoPi = 102943;
constexpr int32_t kHalfPi = 25736;
constexpr int32_t kPi = 51471;
constexpr int32_t kThreeHalfPi = 77207;
constexpr int32_t kCordicGain = 9949;
constexpr int32_t kOne = 16384;
constexpr int kFractionBits = 14;

// atan(2^-i) in 16.16; the iteration works with a quarter of each.
constexpr std::array<uint16_t, 15> kArcTangents = {
    51472, 30386, 16055, 8150, 4091, 2047, 1024, 512, 256, 128, 64, 32, 16, 8, 4};

}  // namespace

int32_t FloatToFixed(float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;

  if (exponent == kSpecialExponent && fraction != 0) return 0;
  if (exponent >= kFirstOutOfRangeExponent) {
    return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }

  const int64_t mantissa = fraction | (1u << 23);
  // The shift is taken as a signed byte: the smallest exponents (0 to 5, zero
  // among them) wrap round to a large positive shift and so come out as 0.
  const auto shift = static_cast<int8_t>(static_cast<uint8_t>(exponent - kUnitShiftExponent));
  int64_t magnitude = 0;
  if (shift >= 32) {
    magnitude = 0;
  } else if (shift >= 0) {
    magnitude = mantissa << shift;
  } else if (shift > -24) {
    magnitude = mantissa >> -shift;
  } else {
    // A nonzero value too small for one step must still read as nonzero.
    magnitude = 1;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

void FixedSinCos(int32_t angle, [[maybe_unused]] int iterations, int32_t* sine, int32_t* cosine) {
  if (angle == 0) {
    *sine = 0;
    *cosine = 1 << 16;
    return;
  }

  int32_t c = (angle >> 2) % kTwoPi;
  const int32_t s = c < 0 ? -1 : 1;
  c *= s;

  int quadrant = 0;
  if (c < kHalfPi) {
    quadrant = 0;
  } else if (c < kPi) {
    quadrant = 1;
    c = kPi - c;
  } else if (c < kThreeHalfPi) {
    quadrant = 2;
    c = c - kPi;
  } else {
    quadrant = 3;
    c = kTwoPi - c;
  }

  int64_t x = kCordicGain;
  int64_t y = 0;
  for (int i = 0; i < static_cast<int>(kArcTangents.size()); ++i) {
    const int64_t d = c < 0 ? -1 : 1;
    c -= static_cast<int32_t>(d * (kArcTangents[i] / 4));
    const int64_t scale = int64_t{1} << (kFractionBits - i);
    const int64_t next_x = x - ((y * scale * d) >> kFractionBits);
    const int64_t next_y = y + ((x * scale * d) >> kFractionBits);
    x = next_x;
    y = next_y;
  }
  x = std::clamp<int64_t>(x, -kOne, kOne);
  y = std::clamp<int64_t>(y, -kOne, kOne);

  const auto sine_part = static_cast<int32_t>(s * y * 4);
  const auto cosine_part = static_cast<int32_t>(x * 4);
  const bool sine_negated = quadrant >= 2;
  const bool cosine_negated = quadrant == 1 || quadrant == 2;
  *sine = sine_negated ? -sine_part : sine_part;
  *cosine = cosine_negated ? -cosine_part : cosine_part;
}
