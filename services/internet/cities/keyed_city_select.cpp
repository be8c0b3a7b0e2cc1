#include "services/internet/cities/keyed_city_select.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/reader.h"
#include "services/internet/cities/city_keys.h"

namespace Velora::Services::CitiesDatabase {
namespace {

using Velora::database::Operator;

// Up to this many matches of every condition are read through its index and
// sorted; beyond it matches are common enough that the walk in id order meets
// the limit early.
constexpr int32_t kCollectAtMost = 1024;
// A limit of more digits could pass what SQLite takes as a 64-bit number.
constexpr size_t kLimitDigits = 9;

struct PrefixCondition {
  // The key column of the field.
  const char16_t* column;
  std::string key;
};

// The literal text of a pattern that is a text, escaped with '\', and one
// final '%'; nullopt for any other pattern.
std::optional<std::u16string> PatternPrefix(std::u16string_view pattern) {
  if (pattern.empty() || pattern.back() != u'%') return std::nullopt;
  std::u16string text;
  for (size_t at = 0; at + 1 < pattern.size(); ++at) {
    if (pattern[at] == u'%' || pattern[at] == u'_') return std::nullopt;
    if (pattern[at] == u'\\') {
      if (++at + 1 >= pattern.size()) return std::nullopt;
    }
    text += pattern[at];
  }
  return text;
}

std::optional<std::vector<PrefixCondition>> PrefixConditions(const CityCondition* condition) {
  std::vector<PrefixCondition> conditions;
  for (const CityCondition* link = condition; link != nullptr; link = link->OrNext()) {
    if (link->AndNext() != nullptr || link->Op() != Operator::Like) return std::nullopt;
    const char16_t* column = link->Field() == u"cityName"  ? u"cityNameKey"
                             : link->Field() == u"country" ? u"countryKey"
                                                           : nullptr;
    const std::optional<std::u16string> text = PatternPrefix(link->Value().view());
    if (column == nullptr || !text || !KeysAnswer(*text)) return std::nullopt;
    conditions.push_back({column, LikeKey(*text)});
  }
  if (conditions.empty()) return std::nullopt;
  return conditions;
}

std::optional<int32_t> PlainLimit(const CityLimit* limit) {
  if (limit == nullptr) return std::nullopt;
  const std::u16string_view text = limit->Text().view();
  if (text.empty() || text.size() > kLimitDigits) return std::nullopt;
  int32_t rows = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    rows = rows * 10 + (c - u'0');
  }
  return rows;
}

std::u16string Range(const PrefixCondition& condition) {
  return std::u16string(u"(") + condition.column + u" >= ? AND " + condition.column + u" < ?)";
}

sqlite3x::command Prepare(sqlite3x::connection& connection, const std::u16string& sql) {
  return sqlite3x::command(connection, Velora::string(sql.c_str(), static_cast<int32_t>(sql.size())));
}

// Every match of each condition, or nullopt once one has more than kCollectAtMost.
std::optional<CityIds> Collect(sqlite3x::connection& connection, const std::vector<PrefixCondition>& conditions) {
  CityIds ids;
  for (const PrefixCondition& condition : conditions) {
    sqlite3x::command query =
        Prepare(connection, u"SELECT id FROM temp.city_keys WHERE " + Range(condition) + u" LIMIT ?;");
    BindPrefixRange(query, 1, condition.key);
    query.bind(3, kCollectAtMost + 1);
    const size_t before = ids.size();
    sqlite3x::reader rows = query.execute_reader();
    while (rows.read()) ids.push_back(rows.get_int64(0));
    if (ids.size() - before > static_cast<size_t>(kCollectAtMost)) return std::nullopt;
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The first matches in id order, walking the table without its indexes.
CityIds Walk(sqlite3x::connection& connection, const std::vector<PrefixCondition>& conditions, int32_t rows) {
  std::u16string sql = u"SELECT id FROM temp.city_keys NOT INDEXED WHERE ";
  for (size_t at = 0; at < conditions.size(); ++at) sql += (at == 0 ? u"" : u" OR ") + Range(conditions[at]);
  sql += u" ORDER BY id LIMIT ?;";
  sqlite3x::command query = Prepare(connection, sql);
  int parameter = 1;
  for (const PrefixCondition& condition : conditions) {
    BindPrefixRange(query, parameter, condition.key);
    parameter += 2;
  }
  query.bind(parameter, rows);
  CityIds ids;
  sqlite3x::reader found = query.execute_reader();
  while (found.read()) ids.push_back(found.get_int64(0));
  return ids;
}

}  // namespace

std::optional<CityIds> SelectKeyedPrefixes(sqlite3x::connection& connection, const CityCondition* condition,
                                           const CitySortBy* sortBy, const CityLimit* limit) {
  const std::optional<int32_t> rows = PlainLimit(limit);
  if (!rows || sortBy == nullptr || sortBy->Field() != u"id") return std::nullopt;
  const std::optional<std::vector<PrefixCondition>> conditions = PrefixConditions(condition);
  if (!conditions) return std::nullopt;
  if (std::optional<CityIds> all = Collect(connection, *conditions)) {
    all->resize(std::min(all->size(), static_cast<size_t>(*rows)));
    return all;
  }
  return Walk(connection, *conditions, *rows);
}

}  // namespace Velora::Services::CitiesDatabase
