// Script numbers: every number that crosses between native code and Lua is a
// 32-bit 16.16 fixed-point value (65536 is 1.0), because the Lua library is
// built with that number type. These two functions carry the non-integer
// values across.
#pragma once

#include <cstdint>

// Converts a single-precision value to 16.16, truncating toward zero. Any
// nonzero normal magnitude below one step still gives one step; zero and the
// subnormals give 0. Magnitudes of 32768 or more, infinities included,
// saturate at INT32_MAX or INT32_MIN; NaN gives 0.
int32_t FloatToFixed(float value);

// Sine and cosine of a 16.16 angle in radians, both as 16.16 values within
// [-65536, 65536]. The work is integer only (CORDIC with 14-bit fractions), so
// it costs no floating-point emulation on a processor without an FPU. The
// iteration count is accepted for the callers' sake; the number of steps is
// fixed.
void FixedSinCos(int32_t angle, int iterations, int32_t* sine, int32_t* cosine);
