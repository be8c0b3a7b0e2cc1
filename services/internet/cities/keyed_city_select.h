// The search of all cities as the weather screens make it: conditions that a
// city's name or country begins with a text, joined by OR, in id order with a
// row limit. Answered from the connection's key table, it reads the matching
// keys or walks the cities in id order until the limit is met, instead of
// collecting every match through two indexes to sort them by id.
#pragma once

#include <optional>

#include "foundation/sqlite3x/connection.h"
#include "services/internet/cities/cities_query_result.h"
#include "services/internet/cities/city_query.h"

namespace Velora::Services::CitiesDatabase {

// The ids the select finds, as the file's statement finds them; nullopt for
// a select of another shape or with values the keys cannot answer as LIKE
// would, which the caller runs on the file.
std::optional<CityIds> SelectKeyedPrefixes(sqlite3x::connection& connection, const CityCondition* condition,
                                           const CitySortBy* sortBy, const CityLimit* limit);

}  // namespace Velora::Services::CitiesDatabase
