// The one connection to the cities database that the whole process shares,
// opened by CitiesDatabase::Open at start-up. Results hold it too, so the
// file closes when the slot and the last result have let it go. Used on the
// UI thread only.
#pragma once

#include <memory>
#include <string>

#include "foundation/sqlite3x/connection.h"

namespace Velora::Services::CitiesDatabase {

struct CountryKeys;

struct SharedConnection {
  std::shared_ptr<sqlite3x::connection> connection;
  // The file has a countries table (or view), which then lists the countries.
  bool hasCountriesTable = false;
  // The ICU locale of the connection's "sort" collation.
  std::string collationLocale;
  // The connection's key table of cities: made at the first search that uses
  // it, or unavailable when the file's cities cannot fill it (searches then
  // run on the file and fail as it makes them fail).
  enum class CityKeys { kNotMade, kMade, kUnavailable } cityKeys = CityKeys::kNotMade;
  // The keys of the country searched last, kept for the keystrokes that
  // follow in it (city_keys.h).
  std::shared_ptr<const CountryKeys> lastCountry = nullptr;
};

// The slot; its connection is null until an Open succeeds.
SharedConnection& CitiesConnection();

// Empties the slot: the owner of the program decides when the file closes,
// rather than the order of static destruction.
void ReleaseCitiesConnection();

}  // namespace Velora::Services::CitiesDatabase
