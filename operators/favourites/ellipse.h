// Where a card of the carousel stands on its ellipse for an angle in
// degrees: every number 16.16 fixed point, π taken as 3.14 and angle 0 half a
// turn from the positive x axis.
#pragma once

#include <cstdint>

namespace Velora::Operator::RVN::MyKindred {

class Ellipse {
 public:
  // Whole parts only: the low 16 bits are cleared.
  Ellipse(int32_t radiusX, int32_t radiusY);
  void SetCenter(int32_t x, int32_t y);
  int32_t GetPosX(int32_t angle) const;
  int32_t GetPosY(int32_t angle) const;

 private:
  int32_t centerX_ = 0;
  int32_t centerY_ = 0;
  int32_t radiusX_;
  int32_t radiusY_;
};

}  // namespace Velora::Operator::RVN::MyKindred
