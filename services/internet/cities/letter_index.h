// A letter index: for each letter of an alphabet, the position in a list of
// the first entry that begins with it, so that a long list can jump by
// initial. A letter nothing begins with repeats the entry before it (0 before
// the first), so the index always has one entry per letter.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/sqlite3x/connection.h"
#include "foundation/strings/bstring.h"
#include "services/internet/cities/cities_query_result.h"

namespace Velora::Services::CitiesDatabase {

// `sql` answers the id of the first entry for a LIKE pattern, bound last; a
// non-null scope is bound before it as parameter 1. An id is looked for in
// the list from its end.
std::vector<uint32_t> BuildLetterIndex(sqlite3x::connection& connection, const char16_t* sql,
                                       const Velora::string* scope, const CityIds& list, int32_t count, int32_t first);

}  // namespace Velora::Services::CitiesDatabase
