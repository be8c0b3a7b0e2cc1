/*
 * Lazy, cached row reading behind the cities database's results. A result is built from a
 * connection and an ordered id list. GetItem turns a position into its id, binds it to the
 * subclass's LoadStatement, lets FromRow build the City and keeps it in a map by position. The
 * statement is prepared on the first uncached read and reused after that, so rows are read one at
 * a time as positions are asked for.
 */
#include "services/internet/cities/cities_query_result.h"

#include <stdexcept>
#include <utility>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/reader.h"

namespace Velora::Services::CitiesDatabase {
namespace {

// A hundred buckets and at most one city per bucket on average before it grows.
constexpr size_t kCacheBuckets = 100;

}  // namespace

CityIdResult::CityIdResult(std::shared_ptr<sqlite3x::connection> connection, std::shared_ptr<const CityIds> ids)
    : connection_(std::move(connection)), ids_(std::move(ids)) {
  cache_.max_load_factor(1.0F);
  cache_.rehash(kCacheBuckets);
}

uint32_t CityIdResult::GetCount() { return ids_ ? static_cast<uint32_t>(ids_->size()) : 0; }

City* CityIdResult::GetItem(uint32_t index) {
  if (!connection_ || !ids_) throw std::logic_error("Precondition failure.");
  if (index >= ids_->size()) throw std::out_of_range("Index out of bounds.");
  if (auto cached = cache_.find(index); cached != cache_.end()) return cached->second.get();
  if (!load_) load_ = std::make_unique<sqlite3x::command>(*connection_, LoadStatement());
  // Position and id differ: with ids {40, 7, 91, 12}, position 3 binds id 12.
  load_->bind(1, (*ids_)[index]);
  std::unique_ptr<City> city;
  {
    sqlite3x::reader row = load_->execute_reader();
    if (row.read()) city = FromRow(row, (*ids_)[index]);
  }
  if (!city) throw std::runtime_error("Invalid ID.");
  // The map owns the City until the result goes, so the pointer handed out stays valid across
  // later reads and rehashes.
  return cache_.emplace(index, std::move(city)).first->second.get();
}

const char16_t* QueryResult::LoadStatement() const {
  return u"SELECT cityName,country,accuweatherCode,state FROM cities WHERE id = ?;";
}

// Columns are read in the order LoadStatement names them; the id comes from the list, not from the
// row.
std::unique_ptr<City> QueryResult::FromRow(sqlite3x::reader& row, int64_t id) const {
  auto city = std::make_unique<City>();
  city->id = id;
  city->cityName = row.get_string16(0);
  city->country = row.get_string16(1);
  city->accuweatherCode = row.get_string16(2);
  city->state = row.get_string16(3);
  return city;
}

CountryQueryResult::CountryQueryResult(std::shared_ptr<sqlite3x::connection> connection,
                                       std::shared_ptr<const CityIds> ids, bool fromCountriesTable)
    : CityIdResult(std::move(connection), std::move(ids)), fromCountriesTable_(fromCountriesTable) {}

const char16_t* CountryQueryResult::LoadStatement() const {
  return fromCountriesTable_ ? u"SELECT country FROM countries WHERE id = ?;"
                             : u"SELECT country FROM cities WHERE id = ?;";
}

// Only the country is filled; the id given is ignored and the City's id is left unset.
std::unique_ptr<City> CountryQueryResult::FromRow(sqlite3x::reader& row, int64_t) const {
  auto city = std::make_unique<City>();
  city->country = row.get_string16(0);
  return city;
}

}  // namespace Velora::Services::CitiesDatabase
