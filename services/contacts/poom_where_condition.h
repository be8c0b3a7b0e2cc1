// A condition on contacts as the store's restriction text: one property
// compared with one value ("[LastName] >= \"M\"", "[Birthday] < 3/7/1980",
// "[ZeqFavorite] = TRUE"), or two conditions joined in parentheses. A quote
// inside a text value is doubled, so that searched text stays one value.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/common/database/where_condition.h"

namespace Velora::services::contacts {

class PoomWhereCondition : public Velora::database::IWhereCondition {
 public:
  using IWhereCondition::SetCondition;
  virtual ~PoomWhereCondition() = default;

  // Each replaces the restriction. Like and UnLike compare with "=".
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, bool value) override;
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, int32_t value) override;
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op,
                    boost::gregorian::date value) override;
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op,
                    const Velora::string& value) override;
  // "(this OR other)" for Or, "(this AND other)" otherwise; nothing without
  // another condition.
  void Join(Velora::database::BooleanOperator::Value op, IWhereCondition* other) override;

  Velora::string GetRestriction() const { return m_Restriction; }

 private:
  Velora::string m_Restriction;
};

}  // namespace Velora::services::contacts
