// A filter on a store's items: one named field compared with one value, and
// other conditions joined to it. Which fields, operators and value kinds a
// store accepts is the store's own business; it reports a refusal when it
// evaluates the condition, never here.
#pragma once

#include <cstdint>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/strings/bstring.h"
#include "services/common/database/query_enums.h"

namespace Velora::database {

class IWhereCondition {
 public:
  virtual void SetCondition(const Velora::string& field, Operator::Value op, bool value) = 0;
  virtual void SetCondition(const Velora::string& field, Operator::Value op, int32_t value) = 0;
  virtual void SetCondition(const Velora::string& field, Operator::Value op, boost::gregorian::date value) = 0;
  virtual void SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) = 0;
  virtual void Join(BooleanOperator::Value op, IWhereCondition* other) = 0;

  // Text given as a literal: without this, the pointer converts to bool
  // before it would convert to a string, and the condition compares with true.
  void SetCondition(const Velora::string& field, Operator::Value op, const char16_t* value) {
    SetCondition(field, op, Velora::string(value));
  }

 protected:
  // Owned and deleted as the store's own condition type, never through this one.
  ~IWhereCondition() = default;
};

}  // namespace Velora::database
