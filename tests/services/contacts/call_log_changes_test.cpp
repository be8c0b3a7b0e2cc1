// What the call-log store changes and refuses: deletions straight in the
// call log's database, the writes it leaves to the phone, and its one form
// of condition.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/base/exception.h"
#include "platform/ce/text.h"
#include "services/contacts/call_log_where_condition.h"
#include "tests/services/contacts/call_log_fixture.h"

namespace {

using Velora::database::CallLogWhereCondition;
using Velora::database::DatabaseOperationResult;
using Velora::database::Operator;
using Times = std::vector<FILETIME>;
using velora::testing::CallLogTest;

// Select lists the newest start first, so item 0 of the first result is the call at 20. Deleting
// it removes its record from the database while the earlier result still holds both entries;
// deleting the same entry again finds no record and returns Unknown.
TEST_F(CallLogTest, DeleteRemovesTheEntrysRecordAndResultsKeepIt) {
  Call(10, IOM_MISSED);
  Call(20, IOM_INCOMING);
  const auto before = calls_.Select(nullptr, nullptr);
  EXPECT_EQ(calls_.Delete(before->GetItem(0)), DatabaseOperationResult::Success);
  EXPECT_EQ(Starts(*before), (Times{20, 10})) << "a result is not told";
  EXPECT_EQ(Starts(*calls_.Select(nullptr, nullptr)), (Times{10}));
  EXPECT_EQ(calls_.Delete(before->GetItem(0)), DatabaseOperationResult::Unknown) << "its record is gone";
}

// Both calls start at 10 and end at 11 and differ only in number; the last added is read first.
// Deleting item 1, the first added, removes the last added one instead.
TEST_F(CallLogTest, OfTwoCallsWithEqualTimesTheOneReadFirstIsDeleted) {
  Call(10, IOM_MISSED, u"first added");
  Call(10, IOM_MISSED, u"last added");
  const auto before = calls_.Select(nullptr, nullptr);
  ASSERT_EQ(std::u16string(before->GetItem(0)->GetNumber().value.c_str()), u"last added");
  EXPECT_EQ(calls_.Delete(before->GetItem(1)), DatabaseOperationResult::Success);
  const auto after = calls_.Select(nullptr, nullptr);
  ASSERT_EQ(after->GetCount(), 1u);
  EXPECT_EQ(std::u16string(after->GetItem(0)->GetNumber().value.c_str()), u"first added")
      << "the times match the record read first, whichever entry asked";
}

// DeleteAll clears every record, yet the entries of a result fetched before keep their starts and
// numbers, so they stay readable after their records are gone.
TEST_F(CallLogTest, DeleteAllEmptiesTheLogAndAResultKeepsItsEntries) {
  for (FILETIME start : {10, 20, 30}) Call(start, IOM_OUTGOING, u"123");
  const auto before = calls_.Select(nullptr, nullptr);
  calls_.DeleteAll();
  EXPECT_EQ(calls_.Select(nullptr, nullptr)->GetCount(), 0u);
  EXPECT_EQ(Starts(*before), (Times{30, 20, 10}));
  EXPECT_EQ(std::u16string(before->GetItem(2)->GetNumber().value.c_str()), u"123");
}

// Insert and Update are refused with InvalidOperation for an entry taken from the log, and the log
// still holds only the call at 10.
TEST_F(CallLogTest, InsertAndUpdateAreThePhonesAndChangeNothing) {
  Call(10, IOM_MISSED);
  const auto result = calls_.Select(nullptr, nullptr);
  EXPECT_EQ(calls_.Insert(result->GetItem(0)), DatabaseOperationResult::InvalidOperation);
  EXPECT_EQ(calls_.Update(result->GetItem(0)), DatabaseOperationResult::InvalidOperation);
  EXPECT_EQ(Starts(*calls_.Select(nullptr, nullptr)), (Times{10}));
}

// One case for SetCondition or Join: set changes a condition that already filters on Missed, and
// message and function are what the thrown Velora::Exception must report.
struct ConditionCase {
  const char* label;
  std::function<void(CallLogWhereCondition&)> set;
  const char16_t* message;  // null: accepted
  const char16_t* function;
  int32_t filter;  // after the call, from Missed
};

class CallLogConditionTest : public ::testing::TestWithParam<ConditionCase> {};

// Each case starts from Filter Equals Missed and then applies its own call. An accepted call must
// have no expected message; a refused one must throw with the expected message and function. The
// filter is checked either way, so a refused call must keep the earlier value, which the refusal
// cases give as 1.
TEST_P(CallLogConditionTest, OnlyTheFilterComparedEqualIsTaken) {
  CallLogWhereCondition condition;
  condition.SetCondition(u"Filter", Operator::Equals, int32_t{CallLogWhereCondition::Missed});
  try {
    GetParam().set(condition);
    EXPECT_EQ(GetParam().message, nullptr) << "accepted";
  } catch (const Velora::Exception& e) {
    ASSERT_NE(GetParam().message, nullptr) << "refused with " << ce::Utf16ToUtf8(e.GetMessage().c_str());
    EXPECT_EQ(std::u16string(e.GetMessage().c_str()), GetParam().message);
    EXPECT_EQ(std::u16string(e.GetFunction().c_str()), GetParam().function);
  }
  EXPECT_EQ(condition.GetFilter(), GetParam().filter);
}

// The function name that every refusal from SetCondition reports; the join refusal reports Join
// instead.
constexpr const char16_t* kSet = u"Velora::database::CallLogWhereCondition::SetCondition";

// The field name is matched without regard to case ("filter", "FILTER") and any int32 is taken, -7
// included. Only Operator::Equals passes, and for an unknown field with GT the operator message is
// the one thrown, so the operator is checked before the field. Boolean, date and string values and
// a Join are refused. The labels become the test names.
INSTANTIATE_TEST_SUITE_P(
    Conditions, CallLogConditionTest,
    ::testing::Values(ConditionCase{"LowerCaseField",
                                    [](auto& c) { c.SetCondition(u"filter", Operator::Equals, int32_t{2}); },
                                    nullptr,
                                    nullptr,
                                    2},
                      ConditionCase{"AnyNumber",
                                    [](auto& c) { c.SetCondition(u"FILTER", Operator::Equals, int32_t{-7}); },
                                    nullptr,
                                    nullptr,
                                    -7},
                      ConditionCase{"AnotherOperator",
                                    [](auto& c) { c.SetCondition(u"Filter", Operator::DoesNotEqual, int32_t{2}); },
                                    u"Unexpected Operator",
                                    kSet,
                                    1},
                      ConditionCase{"AnotherField",
                                    [](auto& c) { c.SetCondition(u"Direction", Operator::Equals, int32_t{2}); },
                                    u"Unexpected FieldName for CallLog Queries",
                                    kSet,
                                    1},
                      ConditionCase{"TheOperatorIsCheckedFirst",
                                    [](auto& c) { c.SetCondition(u"Direction", Operator::GT, int32_t{2}); },
                                    u"Unexpected Operator",
                                    kSet,
                                    1},
                      ConditionCase{"ABoolean",
                                    [](auto& c) { c.SetCondition(u"Filter", Operator::Equals, true); },
                                    u"There are no bool properties on CallLog Queries",
                                    kSet,
                                    1},
                      ConditionCase{"ADate",
                                    [](auto& c) {
                                      c.SetCondition(u"Filter", Operator::Equals, boost::gregorian::date(2024, 5, 1));
                                    },
                                    u"There are no date properties on CallLog Queries",
                                    kSet,
                                    1},
                      ConditionCase{"AText",
                                    [](auto& c) { c.SetCondition(u"Filter", Operator::Equals, u"2"); },
                                    u"There are no string properties on CallLog Queries",
                                    kSet,
                                    1},
                      ConditionCase{"AJoin",
                                    [](auto& c) {
                                      CallLogWhereCondition other;
                                      c.Join(Velora::database::BooleanOperator::Or, &other);
                                    },
                                    u"Join Condition Not Supported in CallLog Queries",
                                    u"Velora::database::CallLogWhereCondition::Join",
                                    1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
