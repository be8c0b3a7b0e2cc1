// A letter index: for each letter of an alphabet, the position in a list of
// the first entry that begins with it, so that a long list can jump by
// initial. A letter nothing begins with repeats the entry before it (0 before
// the first), so the index always has one entry per letter.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/base/optional.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/strings/bstring.h"
#include "services/internet/cities/cities_query_result.h"

namespace Velora::Services::CitiesDatabase {

// The id of the first entry that begins with a letter, unset for none.
using FirstOfLetter = std::function<zentrix::optional<int64_t>(char16_t letter)>;

// An id is looked for in the list from its end.
std::vector<uint32_t> BuildLetterIndex(const FirstOfLetter& firstOf, const CityIds& list, int32_t count, int32_t first);

// The first entry from a statement that answers it for a LIKE pattern, bound
// last; a non-null scope is bound before it as parameter 1.
class LikeLetterSearch {
 public:
  LikeLetterSearch(sqlite3x::connection& connection, const char16_t* sql, const Velora::string* scope);
  zentrix::optional<int64_t> FirstOf(char16_t letter);

 private:
  sqlite3x::command query_;
  int patternIndex_;
};

}  // namespace Velora::Services::CitiesDatabase
