// Selecting from the call log: the positions read (the limit, before the
// filter), the directions kept, entries without a number or a contact, and
// failures of the phone's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/exception.h"
#include "platform/ce/time/time_zone.h"
#include "services/contacts/call_log_where_condition.h"
#include "tests/services/contacts/call_log_fixture.h"

namespace {

using Velora::database::CallLogWhereCondition;
using Velora::database::Operator;
using Times = std::vector<FILETIME>;
using velora::testing::CallLogTest;
namespace contacts = Velora::services::contacts;

// Positions 0 to 6, newest first: missed, incoming, missed, outgoing,
// incoming, missed, outgoing (the start is 70 minus ten times the position).
class CallLogSelectTest : public CallLogTest {
 protected:
  // Calls are added oldest first with starts 10 to 70, and Select lists them newest first, so
  // directions[6] is position 0 and directions[0] is position 6, the order the class comment
  // gives.
  void SetUp() override {
    CallLogTest::SetUp();
    const IOM directions[] = {
        IOM_OUTGOING, IOM_MISSED, IOM_INCOMING, IOM_OUTGOING, IOM_MISSED, IOM_INCOMING, IOM_MISSED};
    for (int i = 0; i < 7; ++i) Call(10 + 10 * i, directions[i]);
  }
};

// One Select: the limit passed to SetLastNumberOfCalls, an optional filter value, and the starts
// expected in order.
struct LimitCase {
  const char* label;
  uint32_t limit;
  std::optional<int32_t> filter;  // none: no condition
  Times starts;
};

class CallLogLimitTest : public CallLogSelectTest, public ::testing::WithParamInterface<LimitCase> {};

// The limit takes the first positions and the filter then thins them: limit 5 reads starts 70 to
// 30, of which only 70 and 50 are missed. Limits of 0, 8 and the all-ones value from -1 all read
// the whole log, and filter values 4 and -1 keep nothing. Every case must close each open of the
// log.
TEST_P(CallLogLimitTest, TheLimitCountsPositionsBeforeTheFilter) {
  calls_.SetLastNumberOfCalls(GetParam().limit);
  CallLogWhereCondition condition;
  if (GetParam().filter) condition.SetCondition(u"Filter", Operator::Equals, *GetParam().filter);
  const auto result = calls_.Select(GetParam().filter ? &condition : nullptr, nullptr);
  EXPECT_EQ(Starts(*result), GetParam().starts);
  ExpectLogClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CallLogLimitTest,
    ::testing::Values(LimitCase{"NoLimit", 0, std::nullopt, {70, 60, 50, 40, 30, 20, 10}},
                      LimitCase{"BeyondTheLog", 8, std::nullopt, {70, 60, 50, 40, 30, 20, 10}},
                      LimitCase{"MinusOne", static_cast<uint32_t>(-1), std::nullopt, {70, 60, 50, 40, 30, 20, 10}},
                      LimitCase{"Three", 3, std::nullopt, {70, 60, 50}},
                      LimitCase{"FiveMissed", 5, CallLogWhereCondition::Missed, {70, 50}},
                      LimitCase{"AllMissed", 0, CallLogWhereCondition::Missed, {70, 50, 20}},
                      LimitCase{"Incoming", 0, CallLogWhereCondition::Incoming, {60, 30}},
                      LimitCase{"Outgoing", 0, CallLogWhereCondition::Outgoing, {40, 10}},
                      LimitCase{"All", 2, CallLogWhereCondition::All, {70, 60}}, LimitCase{"FilterFour", 0, 4, {}},
                      LimitCase{"FilterMinusOne", 0, -1, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Even with no calls the result is an object with zero entries, and the log that was opened is
// closed.
TEST_F(CallLogTest, AnEmptyLogGivesAnEmptyResultAndIsClosed) {
  const auto result = calls_.Select(nullptr, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetCount(), 0u);
  ExpectLogClosed();
}

// Anna's stored number "+49 30 111" matches the call from "+4930111", so the spaces do not stop
// the match. A number no contact holds keeps the number without a contact, and a call with no
// number has neither.
TEST_F(CallLogTest, AnEntryWithoutANumberOrAContactHasNone) {
  Stored({Text(contacts::FirstName, u"Anna"), Text(contacts::MobileTelephoneNumber, u"+49 30 111")});
  Call(30, IOM_INCOMING, u"+4930111");
  Call(20, IOM_MISSED, u"555 0100");
  Call(10, IOM_OUTGOING);
  const auto result = calls_.Select(nullptr, nullptr);
  ASSERT_EQ(result->GetCount(), 3u);
  const auto matched = result->GetItem(0)->GetPoomContact();
  ASSERT_TRUE(matched.set);
  EXPECT_EQ(std::u16string(matched.value->GetFirstName().value.c_str()), u"Anna");
  EXPECT_EQ(std::u16string(result->GetItem(1)->GetNumber().value.c_str()), u"555 0100");
  EXPECT_FALSE(result->GetItem(1)->GetPoomContact().set) << "a number no contact owns";
  EXPECT_FALSE(result->GetItem(2)->GetNumber().set);
  EXPECT_FALSE(result->GetItem(2)->GetPoomContact().set) << "no number";
}

// With the zone at UTC+5:30, 12:30 UTC reads 18:00 local. The fixture's end time is the start plus
// one tick, 100 ns, so it also reads 18:00.
TEST_F(CallLogTest, AnEntryGivesItsTimesInLocalTime) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -330;  // UTC+5:30, no daylight saving
  ASSERT_TRUE(SetTimeZoneInformation(&zone));
  // The zone is the process's: the next test finds the phone's own again.
  struct RestoreZone {
    // Restoring in a destructor runs even when an ASSERT ends the test early.
    ~RestoreZone() {
      const TIME_ZONE_INFORMATION phone = ce::DefaultTimeZone();
      SetTimeZoneInformation(&phone);
    }
  } restore;
  // 2024-05-01 12:30:00 UTC.
  constexpr FILETIME kStart = 133590402000000000ull;
  Call(kStart, IOM_MISSED);
  const auto result = calls_.Select(nullptr, nullptr);
  ASSERT_EQ(result->GetCount(), 1u);
  const auto start = result->GetItem(0)->GetStartTime();
  EXPECT_EQ(std::vector<int>({start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute}),
            std::vector<int>({2024, 5, 1, 18, 0}));
  const auto end = result->GetItem(0)->GetEndTime();
  EXPECT_EQ(end.wHour * 60 + end.wMinute, 18 * 60);
}

// The kind of log call to fail and the passing count handed with it to InjectCallLogFailure.
struct FailureCase {
  const char* label;
  phone::CallLogCall call;
  int passing;
};

class CallLogFailureTest : public CallLogSelectTest, public ::testing::WithParamInterface<FailureCase> {};

// The log's failure reaches the caller as the exception; the partial result
// and its entries are released (the sanitizer build sees a leak) and the log
// is closed.
TEST_P(CallLogFailureTest, AFailureOfTheLogIsTheException) {
  // The message is the injected HRESULT written in hexadecimal, and the reported function is
  // Select whichever log call failed.
  constexpr HRESULT kInjected = static_cast<HRESULT>(0x80070015u);
  phone::InjectCallLogFailure(GetParam().call, kInjected, GetParam().passing);
  try {
    calls_.Select(nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Velora::Exception& e) {
    EXPECT_EQ(std::u16string(e.GetMessage().c_str()), u"0x80070015");
    EXPECT_EQ(std::u16string(e.GetFunction().c_str()), u"Velora::database::CallLogDatabase::Select");
  }
  // When Open fails nothing was opened, and ExpectLogClosed requires at least one open, so it is
  // checked only for the other failures.
  if (GetParam().call != phone::CallLogCall::Open) ExpectLogClosed();
}

INSTANTIATE_TEST_SUITE_P(Failures, CallLogFailureTest,
                         ::testing::Values(FailureCase{"Open", phone::CallLogCall::Open, 0},
                                           FailureCase{"SeekingTheFourth", phone::CallLogCall::Seek, 4},
                                           FailureCase{"ReadingTheThird", phone::CallLogCall::Read, 2},
                                           FailureCase{"Close", phone::CallLogCall::Close, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
