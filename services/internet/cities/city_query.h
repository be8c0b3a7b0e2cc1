// The parts of a city query: a chain of conditions, one sort field and a row
// limit. Values never become SQL text: the statement names the field and
// carries each value as a bound parameter, so a quote, a column's name or a
// LIKE wildcard in a value is only ever data (LIKE patterns escape with '\').
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/strings/bstring.h"
#include "services/common/database/query_enums.h"

namespace Velora::Services::CitiesDatabase {

class CityCondition {
 public:
  // Neither form accepts its kind of value: "Invalid condition value type".
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, bool value);
  // The number in decimal, as a text.
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, int32_t value);
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, boost::gregorian::date value);
  // An empty field or value, or a field that is not a plain column name:
  // "Precondition failure.". A Like value is a pattern: see LikePrefix.
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, const Velora::string& value);
  // Text given as a literal: without this, the pointer converts to bool
  // before it would convert to a string, and the condition is refused.
  void SetCondition(const Velora::string& field, Velora::database::Operator::Value op, const char16_t* value) {
    SetCondition(field, op, Velora::string(value));
  }
  // Replace the link to the next condition.
  void And(std::shared_ptr<CityCondition> next) { andNext_ = std::move(next); }
  void Or(std::shared_ptr<CityCondition> next) { orNext_ = std::move(next); }

  const Velora::string& Field() const { return field_; }
  Velora::database::Operator::Value Op() const { return op_; }
  const Velora::string& Value() const { return value_; }
  const CityCondition* AndNext() const { return andNext_.get(); }
  const CityCondition* OrNext() const { return orNext_.get(); }

 private:
  Velora::string field_;
  Velora::database::Operator::Value op_ = Velora::database::Operator::Equals;
  Velora::string value_;
  std::shared_ptr<CityCondition> andNext_;
  std::shared_ptr<CityCondition> orNext_;
};

// Always ascending.
class CitySortBy {
 public:
  // Empty or not a plain column name: "Invalid parameter"; "cityName" is
  // refused, its order being the locale's and not SQLite's.
  void SORTBY(const Velora::string& field);
  const Velora::string& Field() const { return field_; }

 private:
  Velora::string field_;
};

class CityLimit {
 public:
  // Empty: "Invalid parameter". SQLite refuses a text that is not a number
  // when the statement runs.
  void Set(const Velora::string& text);
  const Velora::string& Text() const { return text_; }

 private:
  Velora::string text_;
};

// The statement of a Select and its parameters, numbered from 1 in order.
struct CityStatement {
  Velora::string sql;
  std::vector<Velora::string> parameters;
};

// "SELECT id FROM cities" with the WHERE, ORDER BY and LIMIT clauses the
// three parts ask for; any of them may be null. Throws the parts' refusals.
CityStatement BuildCitySelect(const CityCondition* condition, const CitySortBy* sortBy, const CityLimit* limit);

// The LIKE pattern of the names that begin with the text: its '%', '_' and
// '\' escaped with '\', then "%".
Velora::string LikePrefix(const Velora::string& text);

}  // namespace Velora::Services::CitiesDatabase
