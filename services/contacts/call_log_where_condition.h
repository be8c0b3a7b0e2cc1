// The one condition call-log queries take: which way the calls went, set as
// the number compared equal with the field "Filter". Other forms, fields and
// operators are refused with a Velora::Exception; the filter stays.
#pragma once

#include <cstdint>

#include "platform/phone/call_log.h"
#include "services/common/database/where_condition.h"

namespace Velora::database {

class CallLogWhereCondition : public IWhereCondition {
 public:
  enum Filter : int32_t { All = 0, Missed = 1, Incoming = 2, Outgoing = 3 };

  using IWhereCondition::SetCondition;
  virtual ~CallLogWhereCondition() = default;

  void SetCondition(const Velora::string& field, Operator::Value op, bool value) override;
  // The operator is checked before the field; any value is taken as it is
  // (one outside the enumeration keeps no call).
  void SetCondition(const Velora::string& field, Operator::Value op, int32_t value) override;
  void SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) override;
  void SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) override;
  void Join(BooleanOperator::Value op, IWhereCondition* other) override;

  int32_t GetFilter() const { return m_Filter; }
  // Whether the filter keeps a call that went this way.
  bool Keeps(IOM direction) const;

 private:
  int32_t m_Filter = All;
};

}  // namespace Velora::database
