/*
 * For count consecutive code units starting at first, finds each letter's first entry id through
 * firstOf and records its position in the list. LikeLetterSearch supplies such ids from one
 * prepared statement.
 */
#include "services/internet/cities/letter_index.h"

#include <algorithm>

#include "services/internet/cities/city_query.h"

namespace Velora::Services::CitiesDatabase {

std::vector<uint32_t> BuildLetterIndex(const FirstOfLetter& firstOf, const CityIds& list, int32_t count,
                                       int32_t first) {
  std::vector<uint32_t> index;
  index.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    const zentrix::optional<int64_t> id = firstOf(static_cast<char16_t>(first + i));
    // Searching from the end picks an id's last occurrence. For list {7,3,9} and id 3,
    // found.base() points at 9 (index 2), and subtracting 1 gives 1.
    const auto found = id ? std::find(list.rbegin(), list.rend(), id.value) : list.rend();
    if (found != list.rend()) {
      index.push_back(static_cast<uint32_t>(std::distance(list.begin(), found.base()) - 1));
    } else {
      index.push_back(index.empty() ? 0 : index.back());
    }
  }
  return index;
}

LikeLetterSearch::LikeLetterSearch(sqlite3x::connection& connection, const char16_t* sql, const Velora::string* scope)
    : query_(connection, sql), patternIndex_(scope != nullptr ? 2 : 1) {
  if (scope != nullptr) query_.bind(1, *scope);
}

zentrix::optional<int64_t> LikeLetterSearch::FirstOf(char16_t letter) {
  // The same prepared statement is rebound on every call. The pattern escapes the letter, so '_'
  // becomes "\_%".
  query_.bind(patternIndex_, LikePrefix(Velora::string(letter)));
  return query_.execute_int64();
}

}  // namespace Velora::Services::CitiesDatabase
