// The connection's key table of cities, temp.city_keys: for every city its
// country, its name as written, the accent-free name and the state as LIKE
// compares them (ASCII letters folded, UTF-8, up to a NUL), the name's first
// unit likewise, and the name's key under the "sort" collation. A search
// within a country then reads one index in order instead of mapping,
// converting and collating every row of the country on every keystroke.
// The file's tables stay as they are: the keys live in the connection's
// temporary schema, made once at its first search. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/base/optional.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/strings/bstring.h"
#include "services/internet/cities/cities_query_result.h"

namespace Velora::Services::CitiesDatabase {

// Makes the key table and its indexes from the file's cities table, with the
// collation of the locale.
void MakeCityKeys(sqlite3x::connection& connection, const std::string& locale);

// A text as LIKE compares it: up to its first NUL, converted to UTF-8 as
// SQLite converts UTF-16, ASCII letters in lower case.
std::string LikeKey(std::u16string_view text);

// Whether a typed text's key finds what LIKE would: it holds no NUL and no
// unit LIKE reads as U+FFFD.
bool KeysAnswer(std::u16string_view text);

// Binds the range of the keys that begin with a key: the key as parameter
// `first`, its end as the next.
void BindPrefixRange(sqlite3x::command& query, int first, const std::string& key);

// A country's cities in the order its searches answer in, with the keys they
// filter on. A search that matches many of a country's cities filters these
// rather than walk its entries in the index again on every keystroke.
struct CountryKeys {
  Velora::string country;
  bool sorted = false;
  struct Entry {
    int64_t id = 0;
    // The keys' bytes in `bytes`; nullopt for a key that is NULL.
    std::optional<std::pair<uint32_t, uint32_t>> accentFree;
    std::optional<std::pair<uint32_t, uint32_t>> state;
  };
  std::vector<Entry> entries;
  std::string bytes;

  // The ids, in order, of the entries whose accent-free name or state key
  // begins with the key.
  CityIds Matching(const std::string& key) const;
};

// The ids of the country's cities whose accent-free name or state begins with
// the text, in the collation's order (equal names by id) or, unsorted, by id.
// A text that begins many of them is answered from the country's keys, read
// at the first such search of the country and kept in the connection's slot.
// Nullopt when the keys cannot answer the text, or for a country with a name the accent-free
// mapping refuses (its search has to fail as the mapping does).
std::optional<CityIds> SearchKeyedCities(sqlite3x::connection& connection, const Velora::string& text,
                                         const Velora::string& country, bool sorted);

// The first city by name as written (in the file's binary order) of a
// country whose name begins with a letter, found from the keys.
class KeyedLetterSearch {
 public:
  KeyedLetterSearch(sqlite3x::connection& connection, const Velora::string& country);
  // Whether the keys answer for the letter as LIKE would: not NUL, not a
  // unit LIKE reads as U+FFFD.
  static bool Answers(char16_t letter);
  zentrix::optional<int64_t> FirstCity(char16_t letter);

 private:
  sqlite3x::command query_;
};

}  // namespace Velora::Services::CitiesDatabase
