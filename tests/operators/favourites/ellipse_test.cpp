// The carousel's ellipse, in 16.16 numbers.
#include "operators/favourites/ellipse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Velora::Operator::RVN::MyKindred::Ellipse;

// 16.16 fixed point, truncating: 10 becomes 655360.
constexpr int32_t Fixed(double value) { return static_cast<int32_t>(value * 65536); }
double Whole(int32_t fixed) { return fixed / 65536.0; }

// With a centre of (100, 50) and radii 10 and 5: 0° gives x = 100 − 10 = 90, 180° gives 110, 90°
// gives y = 45, and 270° gives 55.
TEST(EllipseTest, PointsLieOnTheEllipseWithAngleZeroHalfATurnAround) {
  Ellipse ellipse(Fixed(10), Fixed(5));
  ellipse.SetCenter(Fixed(100), Fixed(50));
  const struct {
    int degrees;
    double x;
    double y;
  } cases[] = {
      {180, 110, 50},
      {0, 90, 50},
      {90, 100, 45},
      {270, 100, 55},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Whole(ellipse.GetPosX(Fixed(c.degrees))), c.x, 0.02) << c.degrees;
    EXPECT_NEAR(Whole(ellipse.GetPosY(Fixed(c.degrees))), c.y, 0.02) << c.degrees;
  }
  // At 180° the result is exact, not just near.
  EXPECT_EQ(ellipse.GetPosX(Fixed(180)), Fixed(110));
}

TEST(EllipseTest, RadiiCentreAndAngleKeepOnlyTheirWholeParts) {
  // Radii 10.75 and 5.5 act as 10 and 5, and a centre x of 100.9 acts as 100.
  Ellipse ellipse(Fixed(10.75), Fixed(5.5));
  ellipse.SetCenter(Fixed(100.9), Fixed(-0.5));
  // 180.9° acts as 180°, so x = 100 + 10 = 110 exactly.
  EXPECT_EQ(ellipse.GetPosX(Fixed(180.9)), Fixed(110));
  // -0.5 floors to -1.
  EXPECT_NEAR(Whole(ellipse.GetPosY(Fixed(180))), -1, 0.02);
}

}  // namespace
