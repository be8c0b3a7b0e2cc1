/*
 * Tests the database query interfaces without a database. RecordingCondition overrides four
 * SetCondition forms and records which form a call reached, the value as text, the operator and
 * whether the field was "Name". A parameterised list checks that each kind of value lands on its
 * own form. A second list pins the numbers behind the operator, boolean, sort and result
 * enumerations. TrackedResult, an empty IQueryResult<int> that flags its destruction, checks that
 * a reference held through the ICollection base keeps the result alive. It also checks that
 * QueryOutDated reaches listeners connected through GetQueryOutDated.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include "services/common/database/database.h"

namespace {

using Velora::database::BooleanOperator;
using Velora::database::DatabaseOperationResult;
using Velora::database::IQueryResult;
using Velora::database::IWhereCondition;
using Velora::database::Operator;
using Velora::database::SortDirection;

// Remembers which form of SetCondition a call reached.
class RecordingCondition : public IWhereCondition {
 public:
  using IWhereCondition::SetCondition;

  void SetCondition(const Velora::string& field, Operator::Value op, bool value) override {
    Record("bool", field, op, value ? "true" : "false");
  }
  void SetCondition(const Velora::string& field, Operator::Value op, int32_t value) override {
    Record("int", field, op, std::to_string(value));
  }
  // The date is written year-month-day without zero padding, so 2026-12-14 becomes "2026-12-14",
  // while 14 March would become "2026-3-14".
  void SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) override {
    Record("date",
           field,
           op,
           std::to_string(value.year()) + "-" + std::to_string(value.month().as_number()) + "-" +
               std::to_string(value.day().as_number()));
  }
  void SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) override {
    Record("string", field, op, std::string(value.c_str(), value.c_str() + value.length()));
  }
  // Join does nothing, because only the choice among the SetCondition forms is under test.
  void Join(BooleanOperator::Value, IWhereCondition*) override {}

  std::string form;
  std::string value;
  bool fieldKept = false;
  Operator::Value op = Operator::Equals;

 private:
  // Record overwrites all four fields on each call, so only the last call counts. fieldKept is
  // true only when the field arrives as "Name".
  void Record(const char* reached, const Velora::string& field, Operator::Value how, std::string text) {
    form = reached;
    value = std::move(text);
    fieldKept = field == u"Name";
    op = how;
  }
};

// label becomes the test's name suffix. call makes one SetCondition call through an
// IWhereCondition reference, so the overload is chosen on the interface type. form and value are
// the expected records.
struct ConditionCase {
  const char* label;
  std::function<void(IWhereCondition&)> call;
  const char* form;
  const char* value;
};

class ConditionFormTest : public ::testing::TestWithParam<ConditionCase> {};

// Native callers reach the form of the value they pass; a text literal must
// not turn into the bool form through the pointer's conversion to bool.
TEST_P(ConditionFormTest, ValueChoosesTheForm) {
  RecordingCondition condition;
  GetParam().call(condition);
  EXPECT_EQ(condition.form, GetParam().form);
  EXPECT_EQ(condition.value, GetParam().value);
  EXPECT_TRUE(condition.fieldKept);
  // Every case passes Operator::Like, so this confirms the operator reaches each form unchanged.
  EXPECT_EQ(condition.op, Operator::Like);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConditionFormTest,
    ::testing::Values(
        ConditionCase{
            "Bool", [](IWhereCondition& c) { c.SetCondition(u"Name", Operator::Like, true); }, "bool", "true"},
        ConditionCase{"Int", [](IWhereCondition& c) { c.SetCondition(u"Name", Operator::Like, 5); }, "int", "5"},
        ConditionCase{
            "Date",
            [](IWhereCondition& c) { c.SetCondition(u"Name", Operator::Like, boost::gregorian::date(2026, 12, 14)); },
            "date",
            "2026-12-14"},
        ConditionCase{"String",
                      [](IWhereCondition& c) { c.SetCondition(u"Name", Operator::Like, Velora::string(u"Ann")); },
                      "string",
                      "Ann"},
        ConditionCase{"TextLiteral",
                      [](IWhereCondition& c) { c.SetCondition(u"Name", Operator::Like, u"Ann"); },
                      "string",
                      "Ann"}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.label); });

// value holds the enumerator converted to int, and expected is the number it must keep.
struct EnumCase {
  const char* label;
  int value;
  int expected;
};

class EnumValueTest : public ::testing::TestWithParam<EnumCase> {};

// The numbers scripts and the services' stores exchange.
TEST_P(EnumValueTest, KeepsItsNumber) { EXPECT_EQ(GetParam().value, GetParam().expected); }

// Operator runs 0 to 7, BooleanOperator And 0 and Or 1, SortDirection 0 and 1, and
// DatabaseOperationResult 0 to 6.
INSTANTIATE_TEST_SUITE_P(Enumerations, EnumValueTest,
                         ::testing::Values(EnumCase{"Equals", Operator::Equals, 0},
                                           EnumCase{"DoesNotEqual", Operator::DoesNotEqual, 1},
                                           EnumCase{"Like", Operator::Like, 2}, EnumCase{"UnLike", Operator::UnLike, 3},
                                           EnumCase{"LT", Operator::LT, 4}, EnumCase{"GT", Operator::GT, 5},
                                           EnumCase{"LTE", Operator::LTE, 6}, EnumCase{"GTE", Operator::GTE, 7},
                                           EnumCase{"And", BooleanOperator::And, 0},
                                           EnumCase{"Or", BooleanOperator::Or, 1},
                                           EnumCase{"Ascending", SortDirection::Ascending, 0},
                                           EnumCase{"Descending", SortDirection::Descending, 1},
                                           EnumCase{"Success", DatabaseOperationResult::Success, 0},
                                           EnumCase{"DoesNotExist", DatabaseOperationResult::DoesNotExist, 1},
                                           EnumCase{"DuplicateEntry", DatabaseOperationResult::DuplicateEntry, 2},
                                           EnumCase{"NoPrimaryKey", DatabaseOperationResult::NoPrimaryKey, 3},
                                           EnumCase{"BadField", DatabaseOperationResult::BadField, 4},
                                           EnumCase{"InvalidOperation", DatabaseOperationResult::InvalidOperation, 5},
                                           EnumCase{"Unknown", DatabaseOperationResult::Unknown, 6}),
                         [](const ::testing::TestParamInfo<EnumCase>& info) { return std::string(info.param.label); });

// A result that reports its own destruction.
class TrackedResult : public IQueryResult<int> {
 public:
  // The destructor sets the caller's flag. GetCount returns 0 and GetItem returns nullptr, so the
  // result is empty.
  explicit TrackedResult(bool* destroyed) : destroyed_(destroyed) {}
  ~TrackedResult() override { *destroyed_ = true; }
  uint32_t GetCount() override { return 0; }
  int* GetItem(uint32_t) override { return nullptr; }

 private:
  bool* destroyed_;
};

TEST(QueryResultTest, LivesWhileAnyHolderKeepsIt) {
  bool destroyed = false;
  boost::intrusive_ptr<IQueryResult<int>> fromSelect(new TrackedResult(&destroyed));
  // The intrusive_ptr to the ICollection base takes its own reference on the same object. The
  // count therefore belongs to the object and not to the pointer type, and only the second reset
  // destroys it.
  boost::intrusive_ptr<Velora::ICollection<int>> presented(fromSelect.get());
  fromSelect.reset();
  EXPECT_FALSE(destroyed);
  presented.reset();
  EXPECT_TRUE(destroyed);
}

TEST(QueryResultTest, OutDatedAttributeIsTheResultsOwnEvent) {
  bool destroyed = false;
  boost::intrusive_ptr<IQueryResult<int>> result(new TrackedResult(&destroyed));
  // fired is static because the lambda converted with + to a plain function pointer cannot
  // capture. It is reset to 0 so that a repeated run starts from zero.
  static int fired = 0;
  fired = 0;
  result->GetQueryOutDated()->Connect(+[] { ++fired; });
  // The listener was connected through GetQueryOutDated, and the event is fired through the
  // QueryOutDated member. One call to the listener shows both reach the same event.
  result->QueryOutDated.Fire();
  EXPECT_EQ(fired, 1);
}

}  // namespace
