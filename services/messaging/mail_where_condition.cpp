/*
 * Builds a condition from one comparer, chosen by the type of the value set, plus copies of the
 * conditions joined to it. It evaluates that chain against a store row or a fetched message.
 * ColumnsRead tells the row reader which values any comparer may need.
 */
#include "services/messaging/mail_where_condition.h"

#include "foundation/base/exception.h"

namespace Velora::database {

// Each SetCondition replaces the comparer; the joins already made stay in place.
void MailWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, bool value) {
  m_comparer = std::make_shared<MailComparer<bool>>(field, op, value);
}

void MailWhereCondition::SetCondition(const Velora::string&, Operator::Value, int32_t) {
  throw Velora::Exception(Velora::string(u"There are no int properties on Mail Messages"),
                          u"Velora::database::MailWhereCondition::SetCondition",
                          354);
}

void MailWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) {
  m_comparer = std::make_shared<MailComparer<boost::gregorian::date>>(field, op, value);
}

void MailWhereCondition::SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) {
  m_comparer = std::make_shared<MailComparer<Velora::string>>(field, op, value);
}

void MailWhereCondition::Join(BooleanOperator::Value op, IWhereCondition* other) {
  // A mail query's conditions are all of this kind.
  if (other != nullptr) m_joins.emplace_back(op, static_cast<MailWhereCondition*>(other)->Clone());
}

template <class Subject>
MatchResult MailWhereCondition::Evaluate(Subject& subject, int line) const {
  // This returns before the joins are looked at, so a condition without a comparer matches
  // whatever is joined to it.
  if (!m_comparer) return MatchResult::Match;
  MatchResult result = m_comparer->IsMatch(subject);
  // Take c1 And c2 Or c3, where c1 matches and c2 does not. And with Match takes c2's NoMatch, and
  // then Or with NoMatch takes c3's answer. Had c1 failed, c2 would be skipped and c3 would still
  // decide.
  for (const auto& [op, joined] : m_joins) {
    if (op != BooleanOperator::And && op != BooleanOperator::Or) {
      throw Velora::Exception(
          Velora::string(u"Unexcpected boolean operator"), u"Velora::database::MailWhereCondition::IsMatch", line);
    }
    // Only the message can go on from an undecided row.
    if (result == MatchResult::NeedsMessage) return result;
    // What is decided so far stays decided for this join, but the joins after
    // it still count: c1 And c2 Or c3 is (c1 And c2) Or c3.
    if ((op == BooleanOperator::And) == (result == MatchResult::Match)) result = joined->IsMatch(subject);
  }
  return result;
}

MatchResult MailWhereCondition::IsMatch(const MailRow& row) const { return Evaluate(row, 415); }

MatchResult MailWhereCondition::IsMatch(MailMessage& message) const { return Evaluate(message, 461); }

// This is a deep copy: the comparer and every joined condition are cloned, so later changes to
// either side do not reach the other.
std::shared_ptr<MailWhereCondition> MailWhereCondition::Clone() const {
  auto copy = std::make_shared<MailWhereCondition>();
  if (m_comparer) copy->m_comparer = m_comparer->Clone();
  copy->m_includeSentItems = m_includeSentItems;
  for (const auto& [op, joined] : m_joins) copy->m_joins.emplace_back(op, joined->Clone());
  return copy;
}

// This includes the columns of joins that evaluation may skip, since which joins are skipped
// depends on each row.
RowColumns MailWhereCondition::ColumnsRead() const {
  RowColumns columns = m_comparer ? m_comparer->ColumnsRead() : RowColumns();
  for (const auto& [op, joined] : m_joins) columns |= joined->ColumnsRead();
  return columns;
}

}  // namespace Velora::database
