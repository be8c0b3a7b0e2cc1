/*
 * Places carousel cards on an ellipse. The constructor and SetCenter keep only whole 16.16 values.
 * Each GetPos call turns the angle's whole degrees into radians, takes the fixed-point sine or
 * cosine, scales the matching radius by it and adds the center.
 */
#include "operators/favourites/ellipse.h"

#include "foundation/lua/fixed_point.h"
#include "operators/favourites/debug_line.h"

namespace Velora::Operator::RVN::MyKindred {
namespace {

constexpr int32_t kWholePart = ~0xFFFF;

struct SinCos {
  int32_t sine;
  int32_t cosine;
};

SinCos At(int32_t angle) {
  // The fraction of the angle is dropped: 45.9 degrees acts as 45.
  const int32_t degrees = angle >> 16;
  // Degrees 0 gives -3.14 radians and 180 gives 0.
  const double radians = degrees * (3.14 / 180) - 3.14;
  SinCos result{};
  FixedSinCos(FloatToFixed(static_cast<float>(radians)), 0, &result.sine, &result.cosine);
  return result;
}

// The 16.16 product, halving the larger factor so that 64 bits never overflow.
int32_t Multiply(int32_t radius, int32_t factor) {
  // Radius 10.0 (0xA0000) by cosine 1.0 (0x10000): (0x50000 * 0x10000) >> 15 is 0xA0000, which is
  // 10.0 again.
  const int64_t product = radius > factor ? (static_cast<int64_t>(radius >> 1) * factor) >> 15
                                          : (static_cast<int64_t>(factor >> 1) * radius) >> 15;
  return static_cast<int32_t>(static_cast<uint32_t>(product));
}

}  // namespace

Ellipse::Ellipse(int32_t radiusX, int32_t radiusY) : radiusX_(radiusX & kWholePart), radiusY_(radiusY & kWholePart) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::Ellipse()");
}

void Ellipse::SetCenter(int32_t x, int32_t y) {
  centerX_ = x & kWholePart;
  centerY_ = y & kWholePart;
}

int32_t Ellipse::GetPosX(int32_t angle) const { return centerX_ + Multiply(radiusX_, At(angle).cosine); }

int32_t Ellipse::GetPosY(int32_t angle) const { return centerY_ + Multiply(radiusY_, At(angle).sine); }

}  // namespace Velora::Operator::RVN::MyKindred
