// Query conditions and sort orders as scripts call them on an object a
// store module hands out; here a recorder stands in for the store's own.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "services/common/database/sort_by.h"
#include "services/common/database/where_condition.h"
#include "swig/runtime/binding_types.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using ::testing::HasSubstr;
using Velora::database::BooleanOperator;
using Velora::database::ISortBy;
using Velora::database::IWhereCondition;
using Velora::database::Operator;
using Velora::database::SortDirection;

// Copies the text's code units one per char; the field names and values used here are ASCII, which
// come out unchanged.
std::string Utf8(const Velora::string& text) { return std::string(text.c_str(), text.c_str() + text.length()); }

// Notes each call as "form field op value".
class Recorder : public IWhereCondition, public ISortBy {
 public:
  using IWhereCondition::SetCondition;
  void SetCondition(const Velora::string& field, Operator::Value op, bool value) override {
    Note("bool", field, op, value ? "true" : "false");
  }
  void SetCondition(const Velora::string& field, Operator::Value op, int32_t value) override {
    Note("int", field, op, std::to_string(value));
  }
  void SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) override {
    Note("date", field, op, std::to_string(value.year()));
  }
  void SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) override {
    Note("string", field, op, Utf8(value));
  }
  void Join(BooleanOperator::Value op, IWhereCondition* other) override {
    // Records only whether the partner is this same recorder, which is the only partner any
    // passing test uses.
    calls += "join " + std::to_string(op) + (other == this ? " self;" : " other;");
  }
  void SORTBY(const Velora::string& field, SortDirection::Value direction) override {
    calls += "sort " + Utf8(field) + " " + std::to_string(direction) + ";";
  }

  // Stays empty until a script reaches one of the overrides; the tests compare the whole string,
  // so both the order and the count of calls matter.
  std::string calls;

 private:
  // For example, a string condition on Name with operator 2 and value Ann is noted as "string Name
  // 2 Ann;".
  void Note(const char* form, const Velora::string& field, Operator::Value op, const std::string& value) {
    calls += std::string(form) + " " + Utf8(field) + " " + std::to_string(op) + " " + value + ";";
  }
};

struct QueryCase {
  const char* name;
  const char* call;
  const char* calls;
};

class QueryBindingsTest : public velora::testing::ShellTest, public ::testing::WithParamInterface<QueryCase> {
 protected:
  void SetUp() override {
    Start();
    lua_State* L = Movie().GetLuaState();
    // The one recorder_ backs both the global "condition" and the global "sort", so calls through
    // either of them add to the same calls string.
    velora::swig::PushReference<IWhereCondition>(L, &recorder_);
    lua_setglobal(L, "condition");
    velora::swig::PushReference<ISortBy>(L, &recorder_);
    lua_setglobal(L, "sort");
  }

  Recorder recorder_;
};

// The Lua type of the fourth argument picks the overload: a string picks the string form even for
// '5', a boolean the bool form and a number the int form.
TEST_P(QueryBindingsTest, TheFourthArgumentChoosesTheForm) {
  RunLua(GetParam().call);
  EXPECT_EQ(recorder_.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryBindingsTest,
    ::testing::Values(QueryCase{"Text", "condition:SetCondition('Name', Operator_Like, 'Ann')", "string Name 2 Ann;"},
                      QueryCase{"Bool", "condition:SetCondition('Name', Operator_Like, true)", "bool Name 2 true;"},
                      QueryCase{
                          "False", "condition:SetCondition('Name', Operator_Equals, false)", "bool Name 0 false;"},
                      QueryCase{"Number", "condition:SetCondition('Age', Operator_GTE, 5)", "int Age 7 5;"},
                      QueryCase{"NumberAsText", "condition:SetCondition('Age', Operator_LT, '5')", "string Age 4 5;"},
                      QueryCase{"Join", "condition:Join(BooleanOperator_Or, condition)", "join 1 self;"},
                      QueryCase{"Sort", "sort:SORTBY('Name', SortDirection_Descending)", "sort Name 1;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two or four arguments match no overload, and a table as Join's partner fails the pointer check
// on argument 3; the empty calls string shows that none of them reached the recorder.
TEST_F(QueryBindingsTest, OtherCountsAndPartnersAreRefused) {
  lua_State* L = Movie().GetLuaState();
  EXPECT_THAT(Failure(L, "condition:SetCondition('Name', Operator_Like)"),
              HasSubstr("No matching function for overloaded 'IWhereCondition_SetCondition'"));
  EXPECT_THAT(Failure(L, "condition:SetCondition('Name', Operator_Like, 1, 2)"),
              HasSubstr("No matching function for overloaded 'IWhereCondition_SetCondition'"));
  EXPECT_THAT(Failure(L, "condition:Join(BooleanOperator_And, {})"), HasSubstr("Invalid argument 3"));
  EXPECT_EQ(recorder_.calls, "");
}

}  // namespace
