/*
 * Tests BackOff, which counts server errors and holds off requests. WaitSeconds maps a failure
 * count to a wait, ServerError records a failure at a given second, Waiting tells whether that
 * second still falls inside the wait that starts at the last error, and OtherStatus resets the
 * count.
 */
#include "services/internet/search/back_off.h"

#include <gtest/gtest.h>

namespace {

using Velora::Services::google_suggestion::BackOff;

struct WaitCase {
  uint32_t failures;
  uint64_t seconds;
};

class BackOffWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(BackOffWaitTest, WaitsAsTheSeriesSaysUpToADay) {
  EXPECT_EQ(BackOff::WaitSeconds(GetParam().failures), GetParam().seconds);
}

// Up to two failures there is no wait, the third gives 600 s and the fourth 72600 s, and from the
// fifth on the wait stays capped at 86400 s, even at UINT32_MAX.
INSTANTIATE_TEST_SUITE_P(Failures, BackOffWaitTest,
                         ::testing::Values(WaitCase{0, 0}, WaitCase{2, 0}, WaitCase{3, 600}, WaitCase{4, 72600},
                                           WaitCase{5, 86400}, WaitCase{16, 86400}, WaitCase{40, 86400},
                                           WaitCase{UINT32_MAX, 86400}));

TEST(BackOffTest, ThirdServerErrorHoldsForTenMinutesFromTheLast) {
  BackOff backOff;
  backOff.ServerError(1000);
  backOff.ServerError(1001);
  // Only two failures so far, so no wait applies.
  EXPECT_FALSE(backOff.Waiting(1002));
  backOff.ServerError(5000);
  // The wait runs from the last error: 5000 + 600 = 5600, so 5599 still waits and 5600 no longer
  // does.
  EXPECT_TRUE(backOff.Waiting(5000));
  EXPECT_TRUE(backOff.Waiting(5599));
  EXPECT_FALSE(backOff.Waiting(5600));
}

TEST(BackOffTest, OtherStatusClearsTheCount) {
  BackOff backOff;
  for (int i = 0; i < 3; ++i) backOff.ServerError(10);
  backOff.OtherStatus();
  EXPECT_EQ(backOff.Failures(), 0u);
  EXPECT_FALSE(backOff.Waiting(11));
}

}  // namespace
