/*
 * Builds the store's restriction text from a field, an operator and a value. Each SetCondition
 * replaces the whole text, and Join wraps this text and another condition's text in parentheses.
 */
#include "services/contacts/poom_where_condition.h"

namespace Velora::services::contacts {
namespace {

using Velora::database::Operator;

const char16_t* OperatorText(Operator::Value op) {
  switch (op) {
    case Operator::DoesNotEqual: return u"<>";
    case Operator::LT: return u"<";
    case Operator::GT: return u">";
    case Operator::LTE: return u"<=";
    case Operator::GTE: return u">=";
    // Equals and every operator not listed above, Like and UnLike among them, become "=".
    default: return u"=";
  }
}

}  // namespace

void PoomWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, bool value) {
  m_Restriction.format(u"[%s] %s %s", field.c_str(), OperatorText(op), value ? u"TRUE" : u"FALSE");
}

void PoomWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, int32_t value) {
  m_Restriction.format(u"[%s] %s %d", field.c_str(), OperatorText(op), value);
}

void PoomWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) {
  // Month/day/year without padding: 7 March 1980 gives 3/7/1980.
  m_Restriction.format(u"[%s] %s %d/%d/%d",
                       field.c_str(),
                       OperatorText(op),
                       static_cast<int>(value.month()),
                       static_cast<int>(value.day()),
                       static_cast<int>(value.year()));
}

void PoomWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) {
  Velora::string quoted = value;
  // Text such as say "hi" becomes say ""hi"" inside the quotes.
  quoted.findreplace(u"\"", u"\"\"");
  m_Restriction.format(u"[%s] %s \"%s\"", field.c_str(), OperatorText(op), quoted.c_str());
}

void PoomWhereCondition::Join(Velora::database::BooleanOperator::Value op, IWhereCondition* other) {
  const auto* condition = dynamic_cast<PoomWhereCondition*>(other);
  if (condition == nullptr) return;
  // Copied first because format rewrites m_Restriction while it is still an argument. Joining [A]
  // = 1 with [B] = 2 by And gives ([A] = 1 AND [B] = 2).
  const Velora::string mine = m_Restriction;
  m_Restriction.format(op == Velora::database::BooleanOperator::Or ? u"(%s OR %s)" : u"(%s AND %s)",
                       mine.c_str(),
                       condition->m_Restriction.c_str());
}

}  // namespace Velora::services::contacts
