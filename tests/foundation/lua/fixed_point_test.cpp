/*
 * Checks the Lua fixed-point helpers, which use 16.16 numbers where 65536 stands for 1.0.
 * FloatToFixed is given exact floats, some built from IEEE-754 bit patterns through FromBits. They
 * are grouped into in-range values, truncation toward zero, tiny values, and out-of-range values
 * that saturate to the int32 limits or give 0 for NaN. FixedSinCos is called through Evaluate and
 * compared with std::sin and std::cos within a fixed tolerance: at the axes, over a sweep of
 * angles, at extreme angles and with varied iteration counts.
 */
#include "foundation/lua/fixed_point.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Builds a float from its exact bit pattern, so a case can name a value that no decimal literal
// spells exactly.
float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

struct FloatCase {
  const char* name;
  float value;
  int32_t expected;
};

// Makes gtest print a failing case with its name and bits, since many of the values are too small,
// or too close to a bound, to read in decimal.
void PrintTo(const FloatCase& c, std::ostream* os) {
  *os << c.name << " (bits 0x" << std::hex << std::bit_cast<uint32_t>(c.value) << std::dec << ")";
}

class FloatToFixedTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToFixedTest, Converts) { EXPECT_EQ(FloatToFixed(GetParam().value), GetParam().expected); }

// 1.0 becomes 65536. 300.5 gives 300 × 65536 + 32768 = 19693568, and -1.75 gives -114688, keeping
// the sign.
INSTANTIATE_TEST_SUITE_P(InRange, FloatToFixedTest,
                         ::testing::Values(FloatCase{"One", 1.0f, 65536}, FloatCase{"MinusHalf", -0.5f, -32768},
                                           FloatCase{"Half", 0.5f, 32768},
                                           FloatCase{"MinusOneAndThreeQuarters", -1.75f, -114688},
                                           FloatCase{"ExponentWithoutShift", 256.0f, 16777216},
                                           FloatCase{"ExponentWithoutShiftAndFraction", 300.5f, 19693568},
                                           FloatCase{"OneStep", FromBits(0x37800000), 1},
                                           FloatCase{"ShiftOf23KeepsOnlyTheHiddenBit", FromBits(0x37FFFFFF), 1},
                                           FloatCase{"JustUnder32768", FromBits(0x46FFFFFF), 2147483520},
                                           FloatCase{"MinusJustUnder32768", FromBits(0xC6FFFFFF), -2147483520}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fractions are cut, not rounded: 0.7 × 65536 = 45875.2 gives 45875, and 1.99999 × 65536 ≈
// 131071.3 gives 131071, with the same magnitudes for the negatives.
INSTANTIATE_TEST_SUITE_P(TruncatesTowardZero, FloatToFixedTest,
                         ::testing::Values(FloatCase{"JustUnderTwo", 1.99999f, 131071},
                                           FloatCase{"MinusJustUnderTwo", -1.99999f, -131071},
                                           FloatCase{"SevenTenths", 0.7f, 45875},
                                           FloatCase{"MinusSevenTenths", -0.7f, -45875},
                                           FloatCase{"OneAndAHalfSteps", FromBits(0x37C00000), 1},
                                           FloatCase{"MinusOneAndAHalfSteps", FromBits(0xB7C00000), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Below one step nothing is rounded away: the value reads as one step, until
// the exponent is so small (0 to 5) that the shift wraps round and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Tiny, FloatToFixedTest,
    ::testing::Values(
        FloatCase{"OneHundredThousandth", 0.00001f, 1}, FloatCase{"TenToTheMinusTen", 1.0e-10f, 1},
        FloatCase{"MinusTenToTheMinusTen", -1.0e-10f, -1}, FloatCase{"HalfAStep", FromBits(0x37000000), 1},
        FloatCase{"SmallestExponentGivingOneStep", FromBits(0x03000000), 1},
        FloatCase{"MinusSmallestExponentGivingOneStep", FromBits(0x83000000), -1}, FloatCase{"Zero", 0.0f, 0},
        FloatCase{"MinusZero", -0.0f, 0}, FloatCase{"SmallestSubnormal", FromBits(0x00000001), 0},
        FloatCase{"LargestSubnormal", FromBits(0x007FFFFF), 0}, FloatCase{"ExponentOne", FromBits(0x00800000), 0},
        FloatCase{"ExponentTwo", FromBits(0x01400000), 0}, FloatCase{"ExponentThree", FromBits(0x01800001), 0},
        FloatCase{"ExponentFour", FromBits(0x02000000), 0}, FloatCase{"ExponentFive", FromBits(0x02FFFFFF), 0},
        FloatCase{"MinusExponentFive", FromBits(0x82FFFFFF), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// From a magnitude of 32768 upward the value does not fit, so positives clamp to kMax and
// negatives to kMin, infinities included; every NaN, whatever its sign, gives 0.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, FloatToFixedTest,
    ::testing::Values(FloatCase{"Exactly32768", 32768.0f, kMax}, FloatCase{"MinusExactly32768", -32768.0f, kMin},
                      FloatCase{"ShiftOf31", FromBits(0x52C00000), kMax},
                      FloatCase{"ShiftOf32", FromBits(0x53000000), kMax}, FloatCase{"OneBillion", 1.0e9f, kMax},
                      FloatCase{"MinusOneBillion", -1.0e9f, kMin}, FloatCase{"TenToTheTwenty", 1.0e20f, kMax},
                      FloatCase{"LargestFinite", std::numeric_limits<float>::max(), kMax},
                      FloatCase{"MinusLargestFinite", std::numeric_limits<float>::lowest(), kMin},
                      FloatCase{"Infinity", std::numeric_limits<float>::infinity(), kMax},
                      FloatCase{"MinusInfinity", -std::numeric_limits<float>::infinity(), kMin},
                      FloatCase{"QuietNaN", std::numeric_limits<float>::quiet_NaN(), 0},
                      FloatCase{"MinusNaN", FromBits(0xFFC00000), 0},
                      FloatCase{"SignallingNaN", FromBits(0x7F800001), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SinCos {
  int32_t sine;
  int32_t cosine;
};

// Wraps the out-parameter call, presets both outputs to -1, and uses 14 iterations unless a test
// passes another count.
SinCos Evaluate(int32_t angle, int iterations = 14) {
  SinCos result{-1, -1};
  FixedSinCos(angle, iterations, &result.sine, &result.cosine);
  return result;
}

// Converts radians to 16.16 with rounding; π/2 becomes 102944, the value the HalfPi case writes
// directly.
int32_t ToFixed(double radians) { return static_cast<int32_t>(std::lround(radians * 65536.0)); }

// 15 CORDIC steps in 14-bit fractions, an angle cut to 14 bits and a
// truncated 2π: the worst error over the sweep below is 58 units of 1/65536.
constexpr int32_t kTolerance = 64;

TEST(FixedSinCosTest, ZeroIsExact) {
  const SinCos result = Evaluate(0);
  EXPECT_EQ(result.sine, 0);
  // Angle 0 must give sine 0 and cosine exactly 65536, with no tolerance allowed.
  EXPECT_EQ(result.cosine, 65536);
}

struct BoundCase {
  const char* name;
  int32_t angle;
  int32_t sine;
  int32_t cosine;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name << " (angle " << c.angle << ")"; }

class FixedSinCosBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(FixedSinCosBoundTest, LandsNearTheAxis) {
  const SinCos result = Evaluate(GetParam().angle);
  EXPECT_NEAR(result.sine, GetParam().sine, kTolerance);
  EXPECT_NEAR(result.cosine, GetParam().cosine, kTolerance);
}

// π and -π must both land near cosine -65536, and 2π back near cosine 65536, so angles are reduced
// by whole turns.
INSTANTIATE_TEST_SUITE_P(Quadrants, FixedSinCosBoundTest,
                         ::testing::Values(BoundCase{"HalfPi", 102944, 65536, 0},
                                           BoundCase{"MinusHalfPi", -102944, -65536, 0},
                                           BoundCase{"Pi", ToFixed(std::numbers::pi), 0, -65536},
                                           BoundCase{"MinusPi", ToFixed(-std::numbers::pi), 0, -65536},
                                           BoundCase{"ThreeHalfPi", ToFixed(1.5 * std::numbers::pi), -65536, 0},
                                           BoundCase{"TwoPi", ToFixed(2 * std::numbers::pi), 0, 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixedSinCosTest, ReducesAnglesBeyondTwoPi) {
  // Seven radians is 458752 in 16.16, and one whole turn less leaves about 0.717 radians.
  constexpr int32_t kSevenRadians = 7 * 65536;
  const SinCos result = Evaluate(kSevenRadians);
  const double reduced = 7.0 - 2 * std::numbers::pi;
  EXPECT_NEAR(result.sine, std::sin(reduced) * 65536.0, kTolerance);
  EXPECT_NEAR(result.cosine, std::cos(reduced) * 65536.0, kTolerance);

  // With the truncated 2π of 102943 the 14-bit remainder is 11745; a rounded
  // 2π would leave 11744, which gives another result.
  const SinCos remainder = Evaluate(11745 * 4);
  // Multiplying by 4 turns the 14-bit remainder back into a 16.16 angle, so equal outputs show
  // that the same reduction took place.
  EXPECT_EQ(result.sine, remainder.sine);
  EXPECT_EQ(result.cosine, remainder.cosine);
  const SinCos rounded_remainder = Evaluate(11744 * 4);
  // The neighbouring remainder must give a different sine, so the result depends on that last
  // unit.
  EXPECT_NE(result.sine, rounded_remainder.sine);
}

TEST(FixedSinCosTest, FollowsSineAndCosineFromMinusTwentyToTwentyRadians) {
  // Steps of 97 across ±20 radians give 27026 angles. Besides meeting the tolerance, neither
  // output may leave [-65536, 65536].
  for (int32_t angle = -20 * 65536; angle <= 20 * 65536; angle += 97) {
    const SinCos result = Evaluate(angle);
    const double radians = angle / 65536.0;
    ASSERT_NEAR(result.sine, std::sin(radians) * 65536.0, kTolerance) << "angle " << angle;
    ASSERT_NEAR(result.cosine, std::cos(radians) * 65536.0, kTolerance) << "angle " << angle;
    ASSERT_LE(std::abs(result.sine), 65536) << "angle " << angle;
    ASSERT_LE(std::abs(result.cosine), 65536) << "angle " << angle;
  }
}

TEST(FixedSinCosTest, StaysWithinOneForExtremeAngles) {
  // Angles at and next to the int32 limits must still give outputs within [-65536, 65536].
  for (const int32_t angle : {kMax, kMin, kMin + 1, kMax - 3}) {
    const SinCos result = Evaluate(angle);
    EXPECT_LE(std::abs(result.sine), 65536) << "angle " << angle;
    EXPECT_LE(std::abs(result.cosine), 65536) << "angle " << angle;
  }
}

TEST(FixedSinCosTest, IterationCountDoesNotChangeTheResult) {
  for (const int32_t angle : {1, 30000, 102944, -205887, 458752, 1000000}) {
    const SinCos usual = Evaluate(angle, 14);
    // The iterations argument must not matter: 0, 1, 7, 15 and 100 must each match 14 exactly, for
    // angles that include 7 radians and one of about 15 radians.
    for (const int iterations : {0, 1, 7, 15, 100}) {
      const SinCos other = Evaluate(angle, iterations);
      EXPECT_EQ(other.sine, usual.sine) << "angle " << angle << ", iterations " << iterations;
      EXPECT_EQ(other.cosine, usual.cosine) << "angle " << angle << ", iterations " << iterations;
    }
  }
}

}  // namespace
