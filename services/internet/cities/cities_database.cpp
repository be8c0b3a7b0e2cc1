/*
 * Answers city and country searches on the read-only cities file as lists of row ids, held by
 * results that share the connection. Open builds the file's path from the running module, opens
 * and configures the connection, registers the stripdiacritics function and the "sort" collation,
 * and fills the shared slot. It then warms up with a country list and an empty city search. Select
 * and SearchCitiesInCountry ask the key table of cities first, which is made once per connection,
 * and fall back to SQL on the file. Country and city searches also rebuild per-letter index arrays
 * unless the registry disables random access, and SetLetterSearchInfo clears those arrays when the
 * letter range changes.
 */
#include "services/internet/cities/cities_database.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/dispatch/ui_thread.h"
#include "foundation/io/registry_key.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"
#include "foundation/sqlite3x/transaction.h"
#include "foundation/url/url.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_sql_functions.h"
#include "services/internet/cities/city_keys.h"
#include "services/internet/cities/keyed_city_select.h"
#include "services/internet/cities/letter_index.h"

namespace Velora::Services::CitiesDatabase {
namespace {

// Read under HKEY_CURRENT_USER for the Weather_ settings.
constexpr char16_t kSettingsKey[] = u"Software\\Zeq\\Velora";
// Resolved against the running module's own URL.
constexpr char16_t kDatabaseFile[] = u"zeq\\databases\\cities.db";

// The greatest id of a country stands for it wherever a country is listed by
// id, so the focus look-up and the letter index find the country in the
// grouped list as well.
constexpr char16_t kCountriesFromTable[] = u"SELECT id FROM countries;";
constexpr char16_t kCountriesFromCities[] =
    u"SELECT max(id) FROM cities GROUP BY country order by country collate sort;";
// Each takes the greatest id for the country name, the same id that stands for the country in the
// list, so FindFocus can find it there.
constexpr char16_t kFocusFromTable[] = u"SELECT id FROM countries where country = ? ORDER BY id DESC limit 1;";
constexpr char16_t kFocusFromCities[] = u"SELECT id FROM cities where country = ? ORDER BY id DESC limit 1;";
constexpr char16_t kCountryLetterFromTable[] = u"SELECT id FROM countries WHERE country LIKE ? ESCAPE '\\' limit 1;";
constexpr char16_t kCountryLetterFromCities[] =
    u"SELECT max(id) FROM cities where country LIKE ? ESCAPE '\\' GROUP BY country order by country limit 1;";
// The first city of the country whose name matches the letter pattern, in name order.
constexpr char16_t kCityLetter[] =
    u"Select id FROM cities WHERE country = ? and cityName like ? ESCAPE '\\' order by cityName limit 1";
// One id for each country whose name matches, in no set order.
constexpr char16_t kSearchCountries[] =
    u"SELECT max(id) FROM cities WHERE country LIKE ? ESCAPE '\\' GROUP BY country;";
// Matches the prefix against the city name with diacritics stripped, or against the state; the
// sorted form orders by the "sort" collation.
constexpr char16_t kCitiesInCountry[] =
    u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) LIKE ? ESCAPE '\\' OR state LIKE ? "
    u"ESCAPE '\\');";
constexpr char16_t kCitiesInCountrySorted[] =
    u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) LIKE ? ESCAPE '\\' OR state LIKE ? "
    u"ESCAPE '\\') order by cityName collate sort;";
constexpr char16_t kMapTheFile[] = u"PRAGMA mmap_size = 268435456;";
// Counts 1 when the file has a table or view named countries.
constexpr char16_t kHasCountriesTable[] =
    u"select count(*) from sqlite_master where type in ('table', 'view') and name = 'countries'";

std::optional<uint32_t> ReadDword(const char16_t* name) {
  RegistryKey key(HKEY_CURRENT_USER, kSettingsKey);
  uint32_t value = 0;
  // A missing or unreadable value gives nullopt, and callers then use 0.
  if (!key.ReadDword(name, value)) return std::nullopt;
  return value;
}

// The open slot's connection; a database never opened answers as SQLite does.
std::shared_ptr<sqlite3x::connection> Connection() {
  const SharedConnection& shared = CitiesConnection();
  if (!shared.connection) throw sqlite3x::database_error("database is not open", SQLITE_MISUSE);
  return shared.connection;
}

// Whether the open connection has its key table of cities, made at the first
// search that asks.
bool HasCityKeys(sqlite3x::connection& connection) {
  SharedConnection& shared = CitiesConnection();
  // Only a database_error marks the table unavailable, so a failed make is not tried again; any
  // other exception passes on and leaves the state at kNotMade.
  if (shared.cityKeys == SharedConnection::CityKeys::kNotMade) {
    try {
      MakeCityKeys(connection, shared.collationLocale);
      shared.cityKeys = SharedConnection::CityKeys::kMade;
    } catch (const sqlite3x::database_error&) {
      shared.cityKeys = SharedConnection::CityKeys::kUnavailable;
    }
  }
  return shared.cityKeys == SharedConnection::CityKeys::kMade;
}

// Every row's first column, in row order.
std::shared_ptr<CityIds> ReadIds(sqlite3x::command& query) {
  auto ids = std::make_shared<CityIds>();
  sqlite3x::reader rows = query.execute_reader();
  while (rows.read()) ids->push_back(rows.get_int64(0));
  return ids;
}

}  // namespace

CitiesDatabase::CitiesDatabase() {
  VELORA_ASSERT(OnUiThread());
  // A missing value reads as 0, so random access, and with it the letter indexes, stay on.
  randomAccessDisabled_ = ReadDword(u"Weather_DisableRandomAccess").value_or(0);
}

void CitiesDatabase::Open() {
  zentrix::URL url = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(zentrix::URL(kDatabaseFile));
  const Velora::string cePath = url.ToString(zentrix::URL::kNoQuery);
  const auto file = ce::MapPath(cePath.view());
  const auto path = file ? ce::TryUtf8ToUtf16(file->string()) : std::nullopt;
  // Thrown when the path cannot be mapped or converted, reported the way SQLite reports a file it
  // cannot open.
  if (!path) throw sqlite3x::database_error("unable to open database", SQLITE_CANTOPEN);
  auto connection = std::make_shared<sqlite3x::connection>();
  connection->open_read_only(path->c_str());
  // Nothing writes the file, so its pages may be read in place rather than
  // copied into the connection's small cache on every search.
  connection->execute_non_query(kMapTheFile);
  RegisterStripDiacritics(connection->db());
  const bool hasCountriesTable = sqlite3x::command(*connection, kHasCountriesTable).execute_int64().value == 1;
  std::string locale = DeviceCollationLocale();
  RegisterSortCollation(connection->db(), locale);
  // Replaces the whole slot: the new entry's city keys are kNotMade and it remembers no country,
  // while results still holding the previous connection keep that connection alive.
  CitiesConnection() = SharedConnection{std::move(connection), hasCountriesTable, std::move(locale)};
  // Both results are dropped; the country list also sets focusIndex_ and, unless random access is
  // disabled, the country letter index.
  GetCountryList();
  SearchCitiesInCountry(Velora::string(), Velora::string());
}

boost::intrusive_ptr<Velora::database::IQueryResult<City>> CitiesDatabase::Select(const CityCondition* condition,
                                                                                  const CitySortBy* sortBy,
                                                                                  const CityLimit* limit) {
  // Built even when the keyed path answers, since its text goes to the debug output first.
  const CityStatement statement = BuildCitySelect(condition, sortBy, limit);
  OutputDebugStringW((statement.sql + u"\r\n").c_str());
  std::shared_ptr<sqlite3x::connection> connection = Connection();
  if (HasCityKeys(*connection)) {
    // nullopt means the keys cannot answer this condition, so the SQL on the file runs instead.
    if (std::optional<CityIds> keyed = SelectKeyedPrefixes(*connection, condition, sortBy, limit)) {
      return new QueryResult(std::move(connection), std::make_shared<CityIds>(std::move(*keyed)));
    }
  }
  sqlite3x::command query(*connection, statement.sql);
  for (size_t at = 0; at < statement.parameters.size(); ++at) {
    // SQL parameters count from 1, while the statement's list counts from 0.
    query.bind(static_cast<int>(at + 1), statement.parameters[at]);
  }
  std::shared_ptr<CityIds> ids = ReadIds(query);
  return new QueryResult(std::move(connection), std::move(ids));
}

Velora::database::DatabaseOperationResult::Value CitiesDatabase::Insert(std::shared_ptr<City> city) {
  // The file is opened read-only, so both inserting and deleting are refused, and the city passed
  // in is released.
  city.reset();
  return Velora::database::DatabaseOperationResult::InvalidOperation;
}

Velora::database::DatabaseOperationResult::Value CitiesDatabase::Delete(std::shared_ptr<City> city) {
  city.reset();
  return Velora::database::DatabaseOperationResult::InvalidOperation;
}

boost::intrusive_ptr<CountryQueryResult> CitiesDatabase::GetCountryList() {
  std::shared_ptr<sqlite3x::connection> connection = Connection();
  const bool fromTable = CitiesConnection().hasCountriesTable;
  // The list, its focus and a query for each letter read one state of the
  // file and take its locks once, not once a query.
  sqlite3x::transaction reads(*connection);
  reads.begin();
  sqlite3x::command query(*connection, fromTable ? kCountriesFromTable : kCountriesFromCities);
  std::shared_ptr<CityIds> ids = ReadIds(query);
  FindFocus(*ids);
  // Built once per letter range: SetLetterSearchInfo empties it when the range changes, and later
  // lists reuse it.
  if (randomAccessDisabled_ == 0 && countryLetterIndex_.empty()) {
    LikeLetterSearch letters(*connection, fromTable ? kCountryLetterFromTable : kCountryLetterFromCities, nullptr);
    countryLetterIndex_ = BuildLetterIndex(
        [&letters](char16_t letter) { return letters.FirstOf(letter); }, *ids, letterCount_, firstLetter_);
  }
  reads.commit();
  // fromTable tells the result whether its ids, and so its names, come from the countries table or
  // from cities.
  return new CountryQueryResult(std::move(connection), std::move(ids), fromTable);
}

void CitiesDatabase::FindFocus(const CityIds& countries) {
  RegistryKey key(HKEY_CURRENT_USER, kSettingsKey);
  Velora::string focus;
  // A missing or empty setting, an unknown country, or a country not in the list leaves
  // focusIndex_ as it was.
  if (!key.ReadString(u"Weather_Focus", focus) || focus.length() == 0) return;
  sqlite3x::command query(*Connection(), CitiesConnection().hasCountriesTable ? kFocusFromTable : kFocusFromCities);
  query.bind(1, focus);
  const zentrix::optional<int64_t> id = query.execute_int64();
  if (!id) return;
  const auto found = std::find(countries.begin(), countries.end(), id.value);
  // The focus is the id's position in the list: an id third in the list gives 2.
  if (found != countries.end()) focusIndex_ = static_cast<int32_t>(std::distance(countries.begin(), found));
}

boost::intrusive_ptr<CountryQueryResult> CitiesDatabase::SearchCountries(const Velora::string& text) {
  std::shared_ptr<sqlite3x::connection> connection = Connection();
  sqlite3x::command query(*connection, kSearchCountries);
  query.bind(1, LikePrefix(text));
  std::shared_ptr<CityIds> ids = ReadIds(query);
  // The ids are the cities table's, so the names come from there too.
  return new CountryQueryResult(std::move(connection), std::move(ids), false);
}

boost::intrusive_ptr<QueryResult> CitiesDatabase::SearchCitiesInCountry(const Velora::string& text,
                                                                        const Velora::string& country) {
  std::shared_ptr<sqlite3x::connection> connection = Connection();
  // Sorted unless the value is exactly 1, so a missing value or a 2 still sorts.
  const bool sorted = ReadDword(u"Weather_DisaleSort").value_or(0) != 1;
  // No country holds the empty name: the open's warm-up search asks for it,
  // and leaves the key table to the first search that needs it.
  const bool hasKeys = country.length() > 0 && HasCityKeys(*connection);
  auto ids = std::make_shared<CityIds>();
  // A nullopt answer, or having no keys, falls back to the SQL search below.
  std::optional<CityIds> keyed = hasKeys ? SearchKeyedCities(*connection, text, country, sorted) : std::nullopt;
  if (keyed) {
    *ids = std::move(*keyed);
  } else {
    sqlite3x::command query(*connection, sorted ? kCitiesInCountrySorted : kCitiesInCountry);
    const Velora::string pattern = LikePrefix(text);
    query.bind(1, country);
    // One prefix pattern serves both the city name test and the state test.
    query.bind(2, pattern);
    query.bind(3, pattern);
    ids = ReadIds(query);
  }
  // Rebuilt on every search of a named country, unlike the country index.
  if (randomAccessDisabled_ == 0 && country.length() > 0) {
    std::optional<KeyedLetterSearch> keys;
    if (hasKeys) keys.emplace(*connection, country);
    std::optional<LikeLetterSearch> like;
    cityLetterIndex_ = BuildLetterIndex(
        [&](char16_t letter) {
          // Letters the key table answers go to it; any other letter opens one LIKE search at the
          // first need, which is then reused for later letters.
          if (keys && KeyedLetterSearch::Answers(letter)) return keys->FirstCity(letter);
          if (!like) like.emplace(*connection, kCityLetter, &country);
          return like->FirstOf(letter);
        },
        *ids,
        letterCount_,
        firstLetter_);
  }
  return new QueryResult(std::move(connection), std::move(ids));
}

void CitiesDatabase::SetLetterSearchInfo(int32_t count, int32_t first) {
  // The same range keeps both indexes; a new range empties them so the next searches rebuild them.
  if (count == letterCount_ && first == firstLetter_) return;
  letterCount_ = count;
  firstLetter_ = first;
  countryLetterIndex_.clear();
  cityLetterIndex_.clear();
}

uint32_t CitiesDatabase::GetCountryLetterIndex(uint32_t i) const {
  // An index out of range answers 0, and so does any index into an empty array, as when random
  // access is off.
  return i < countryLetterIndex_.size() ? countryLetterIndex_[i] : 0;
}

uint32_t CitiesDatabase::GetCityLetterIndex(uint32_t i) const {
  return i < cityLetterIndex_.size() ? cityLetterIndex_[i] : 0;
}

}  // namespace Velora::Services::CitiesDatabase
