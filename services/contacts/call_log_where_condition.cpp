/*
 * Implements the call-log condition's setters. Each one refuses every form except an int compared
 * with Equals against "Filter", throwing a Velora::Exception with a message, the setter's name and
 * the line. The stored filter is then matched against a call's direction.
 */
#include "services/contacts/call_log_where_condition.h"

#include "foundation/base/exception.h"

namespace Velora::database {
namespace {

constexpr char16_t kSetCondition[] = u"Velora::database::CallLogWhereCondition::SetCondition";

// Never returns, so a refused call leaves the filter as it was.
[[noreturn]] void Refuse(const char16_t* message, const char16_t* function, int32_t line) {
  throw Velora::Exception(Velora::string(message), Velora::string(function), line);
}

}  // namespace

void CallLogWhereCondition::SetCondition(const Velora::string&, Operator::Value, bool) {
  Refuse(u"There are no bool properties on CallLog Queries", kSetCondition, __LINE__);
}

void CallLogWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, int32_t value) {
  if (op != Operator::Equals) Refuse(u"Unexpected Operator", kSetCondition, __LINE__);
  // Any case of "Filter" is accepted, because only a caselessEqual answer of 1 counts as a match.
  if (field.caselessEqual(Velora::string(u"Filter")) != 1) {
    Refuse(u"Unexpected FieldName for CallLog Queries", kSetCondition, __LINE__);
  }
  m_Filter = value;
}

void CallLogWhereCondition::SetCondition(const Velora::string&, Operator::Value, boost::gregorian::date) {
  Refuse(u"There are no date properties on CallLog Queries", kSetCondition, __LINE__);
}

void CallLogWhereCondition::SetCondition(const Velora::string&, Operator::Value, const Velora::string&) {
  Refuse(u"There are no string properties on CallLog Queries", kSetCondition, __LINE__);
}

void CallLogWhereCondition::Join(BooleanOperator::Value, IWhereCondition*) {
  Refuse(
      u"Join Condition Not Supported in CallLog Queries", u"Velora::database::CallLogWhereCondition::Join", __LINE__);
}

// Filter 0 keeps every direction; 1, 2 and 3 each keep exactly one IOM value.
bool CallLogWhereCondition::Keeps(IOM direction) const {
  switch (m_Filter) {
    case All: return true;
    case Missed: return direction == IOM_MISSED;
    case Incoming: return direction == IOM_INCOMING;
    case Outgoing: return direction == IOM_OUTGOING;
    default: return false;
  }
}

}  // namespace Velora::database
