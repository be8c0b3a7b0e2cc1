// Calls and the call-log screen, as the journal shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/phone/call_log_screen.h"
#include "platform/phone/make_call.h"
#include "tests/support/device_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// journal is every line the journal must hold after the call; an empty list means the call wrote
// nothing.
struct CallCase {
  const char* label;
  const char16_t* number;
  const char16_t* calledParty;
  LONG result;
  Lines journal;
};

class MakeCallTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(MakeCallTest, ACallIsItsNumberAndItsParty) {
  // Only the size, default flags, number and called party are set; the other two pointers stay
  // null.
  const PHONEMAKECALLINFO info{
      kPhoneMakeCallInfoSize, PMCF_DEFAULT, GetParam().number, nullptr, GetParam().calledParty, nullptr};
  EXPECT_EQ(PhoneMakeCall(&info), GetParam().result);
  EXPECT_EQ(ce::ReadJournalLines(), GetParam().journal);
}

// A non-empty party is appended in parentheses, and an empty one is left out. A null or empty
// number is refused before anything is written to the journal.
INSTANTIATE_TEST_SUITE_P(
    Calls, MakeCallTest,
    ::testing::Values(CallCase{"ANumber", u"+4930123", nullptr, ERROR_SUCCESS, {"call +4930123"}},
                      CallCase{"ANumberAndAParty", u"112", u"Anna Bell", ERROR_SUCCESS, {"call 112 (Anna Bell)"}},
                      CallCase{"AnEmptyParty", u"112", u"", ERROR_SUCCESS, {"call 112"}},
                      CallCase{"NoNumber", nullptr, u"Anna", ERROR_INVALID_PARAMETER, {}},
                      CallCase{"AnEmptyNumber", u"", nullptr, ERROR_INVALID_PARAMETER, {}}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.label); });

using PhoneScreenTest = velora::testing::DeviceTest;

TEST_F(PhoneScreenTest, NoRecordNoCall) {
  // A null record is refused, and the journal stays empty.
  EXPECT_EQ(PhoneMakeCall(nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ce::ReadJournalLines(), Lines{});
}

TEST_F(PhoneScreenTest, TheCallLogScreenNamesItsFilter) {
  // Each showing writes one line naming its filter number, in call order.
  EXPECT_EQ(PhoneShowCallLog(0), ERROR_SUCCESS);
  EXPECT_EQ(PhoneShowCallLog(2), ERROR_SUCCESS);
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"screen call log 0", "screen call log 2"}));
}

}  // namespace
