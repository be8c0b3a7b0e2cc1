// Which messages a mail query selects: one field comparison and the
// conditions joined to it, applied strictly from left to right (c1 And c2
// Or c3 is (c1 And c2) Or c3); a joined condition that cannot change the
// answer is not looked at. Evaluated in memory, never by the store.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "services/common/database/where_condition.h"
#include "services/messaging/mail_comparer.h"

namespace Velora::database {

class MailWhereCondition final : public IWhereCondition {
 public:
  using IWhereCondition::SetCondition;

  void SetCondition(const Velora::string& field, Operator::Value op, bool value) override;
  // Throws: no property of a message is a number.
  void SetCondition(const Velora::string& field, Operator::Value op, int32_t value) override;
  void SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) override;
  void SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) override;
  // Joins a copy of `other` as it is now; null joins nothing.
  void Join(BooleanOperator::Value op, IWhereCondition* other) override;

  // Without a comparer everything matches.
  MatchResult IsMatch(const MailRow& row) const;
  MatchResult IsMatch(MailMessage& message) const;
  std::shared_ptr<MailWhereCondition> Clone() const;
  // The row values any of its comparisons may read.
  RowColumns ColumnsRead() const;

  // The query reads Sent Items too.
  bool m_includeSentItems = false;

 private:
  template <class Subject>
  MatchResult Evaluate(Subject& subject, int line) const;

  std::vector<std::pair<BooleanOperator::Value, std::shared_ptr<MailWhereCondition>>> m_joins;
  std::shared_ptr<IMailComparer> m_comparer;
};

}  // namespace Velora::database
