// The read-only list of places the weather service can fetch forecasts for:
// "zeq\databases\cities.db" beside the program. Each object keeps its own
// letter indexes (positions to jump to by initial letter) and focus index
// (the user's own country in the country list) over the one connection that
// Open makes for the whole process. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/strings/bstring.h"
#include "services/common/database/query_enums.h"
#include "services/common/database/query_result.h"
#include "services/internet/cities/cities_query_result.h"
#include "services/internet/cities/city_query.h"
#include "services/weather/city.h"

namespace Velora::Services::CitiesDatabase {

class CitiesDatabase {
 public:
  // Reads "Weather_DisableRandomAccess"; opens nothing.
  CitiesDatabase();

  // Opens the file read-only into the process-wide slot, adds the accent-free
  // function and the device's collation, and builds this object's country
  // letter and focus indexes; its first search makes the connection's key
  // table of cities (city_keys.h). A missing or unreadable file throws
  // sqlite3x::database_error "unable to open database", creates nothing and
  // leaves the slot as it was.
  void Open();

  // The ids of the cities the parts select (any may be null); throws the
  // parts' refusals and the database's errors. The statement, with its
  // values as parameters, goes to the debug output before it runs.
  boost::intrusive_ptr<Velora::database::IQueryResult<City>> Select(const CityCondition* condition,
                                                                    const CitySortBy* sortBy, const CityLimit* limit);
  // The file is read-only: both let the city go and answer InvalidOperation.
  Velora::database::DatabaseOperationResult::Value Insert(std::shared_ptr<City> city);
  Velora::database::DatabaseOperationResult::Value Delete(std::shared_ptr<City> city);
  // Every country in the device's order; sets the focus index and builds the
  // country letter index when it is empty.
  boost::intrusive_ptr<CountryQueryResult> GetCountryList();
  // The countries whose name begins with the text; no index changes.
  boost::intrusive_ptr<CountryQueryResult> SearchCountries(const Velora::string& text);
  // The cities of the country whose name, without accents, or state begins
  // with the text; rebuilds the city letter index for a non-empty country.
  boost::intrusive_ptr<QueryResult> SearchCitiesInCountry(const Velora::string& text, const Velora::string& country);

  // A new alphabet (count letters from `first`) empties both letter indexes.
  void SetLetterSearchInfo(int32_t count, int32_t first);
  // Entry i, 0 outside the index.
  uint32_t GetCountryLetterIndex(uint32_t i) const;
  uint32_t GetCityLetterIndex(uint32_t i) const;
  size_t GetCityLetterCount() const { return cityLetterIndex_.size(); }
  int32_t GetFocusIndex() const { return focusIndex_; }

 private:
  void FindFocus(const CityIds& countries);

  std::vector<uint32_t> countryLetterIndex_;
  std::vector<uint32_t> cityLetterIndex_;
  int32_t focusIndex_ = -1;
  uint32_t randomAccessDisabled_ = 0;
  int32_t letterCount_ = 26;
  int32_t firstLetter_ = u'A';
};

}  // namespace Velora::Services::CitiesDatabase
