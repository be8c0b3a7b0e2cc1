/*
 * Checks and stores the parts of a city query, then turns them into one SELECT statement whose
 * values all travel as bound parameters. The setters refuse bool and date values, turn an int32
 * into its decimal text, and accept only fields made of ASCII letters, digits and '_' that do not
 * start with a digit. BuildCitySelect follows the condition chain, writing each field, operator
 * and placeholder while collecting the values in the same order. Sort and limit then add ORDER BY
 * and LIMIT clauses. LikePrefix builds the escaped pattern that a LIKE placeholder's ESCAPE clause
 * reads.
 */
#include "services/internet/cities/city_query.h"

#include <stdexcept>
#include <string>

namespace Velora::Services::CitiesDatabase {
namespace {

using Velora::database::Operator;

// A column as it may stand unquoted in a statement.
bool IsPlainName(const Velora::string& field) {
  if (field.length() == 0) return false;
  for (const char16_t c : field.view()) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    if (!letter && !(c >= u'0' && c <= u'9')) return false;
  }
  // A leading digit is refused: "city2" passes, "2city" does not.
  return !(field.view()[0] >= u'0' && field.view()[0] <= u'9');
}

const char16_t* OperatorText(Operator::Value op) {
  switch (op) {
    case Operator::Equals: return u"==";
    case Operator::DoesNotEqual: return u"!=";
    case Operator::Like: return u"LIKE";
    case Operator::LT: return u"<";
    case Operator::GT: return u">";
    case Operator::LTE: return u"<=";
    case Operator::GTE: return u">=";
    // Any operator not listed throws here, so an unknown value never reaches the statement text.
    default: throw std::invalid_argument("Invalid operator.");
  }
}

}  // namespace

void CityCondition::SetCondition(const Velora::string&, Operator::Value, bool) {
  throw std::invalid_argument("Invalid condition value type");
}

void CityCondition::SetCondition(const Velora::string& field, Operator::Value op, int32_t value) {
  const std::string decimal = std::to_string(value);
  // For example, -5 becomes "-5" and then passes the text form's checks; the decimal text is never
  // empty.
  SetCondition(field, op, Velora::string::__ASCIIToBString(decimal.c_str()));
}

void CityCondition::SetCondition(const Velora::string&, Operator::Value, boost::gregorian::date) {
  throw std::invalid_argument("Invalid condition value type");
}

void CityCondition::SetCondition(const Velora::string& field, Operator::Value op, const Velora::string& value) {
  if (!IsPlainName(field) || value.length() == 0) throw std::invalid_argument("Precondition failure.");
  field_ = field;
  op_ = op;
  value_ = value;
}

void CitySortBy::SORTBY(const Velora::string& field) {
  if (!IsPlainName(field)) throw std::invalid_argument("Invalid parameter");
  if (field == u"cityName") throw std::invalid_argument("Don't sort by cityName, sort by id (due to localization).");
  field_ = field;
}

void CityLimit::Set(const Velora::string& text) {
  if (text.length() == 0) throw std::invalid_argument("Invalid parameter");
  text_ = text;
}

CityStatement BuildCitySelect(const CityCondition* condition, const CitySortBy* sortBy, const CityLimit* limit) {
  CityStatement statement{u"SELECT id FROM cities", {}};
  Velora::string filter;
  // Each link leads to one next link: AndNext when it is set, otherwise OrNext.
  for (const CityCondition* link = condition; link != nullptr;) {
    filter += link->Field();
    filter += u" ";
    filter += OperatorText(link->Op());
    // The C++ "\\" is a single backslash, so SQLite receives ESCAPE '\', the escape that
    // LikePrefix writes.
    filter += link->Op() == Operator::Like ? u" ? ESCAPE '\\'" : u" ?";
    // Values are pushed in the order their '?' appear, so parameter n is the n-th placeholder.
    statement.parameters.push_back(link->Value());
    if (link->AndNext() != nullptr) {
      filter += u" AND ";
      link = link->AndNext();
    } else if (link->OrNext() != nullptr) {
      filter += u" OR ";
      link = link->OrNext();
    } else {
      link = nullptr;
    }
  }
  // With no conditions there is no WHERE clause, and every id is selected.
  if (filter.length() > 0) statement.sql += u" WHERE " + filter;
  if (sortBy != nullptr) {
    if (sortBy->Field() == u"sortOrder") throw std::invalid_argument("Sort order should not be sortOrder");
    statement.sql += u" ORDER BY " + sortBy->Field();
  }
  if (limit != nullptr) {
    // Only "1" may go without a sort: a limit of "10" with no sort throws.
    if (sortBy == nullptr && limit->Text() != u"1") {
      throw std::invalid_argument("Don't use a limit without setting a sort order.. it causes undefined results.");
    }
    statement.sql += u" LIMIT ?";
    statement.parameters.push_back(limit->Text());
  }
  return statement;
}

Velora::string LikePrefix(const Velora::string& text) {
  Velora::string pattern;
  for (const char16_t c : text.view()) {
    // For example, "50%_a" becomes "50\%\_a%".
    if (c == u'%' || c == u'_' || c == u'\\') pattern += u'\\';
    pattern += c;
  }
  pattern += u"%";
  return pattern;
}

}  // namespace Velora::Services::CitiesDatabase
