// A position of the engine's scene in whole units on three axes; the
// engine's sizes and fractional positions are Vector3F.
#pragma once

#include <cstdint>

namespace nuvex {

struct Vector3 {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  bool operator==(const Vector3&) const = default;
};

}  // namespace nuvex
