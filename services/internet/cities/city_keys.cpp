/*
 * Builds a temporary key table beside the read-only cities table and answers prefix searches from
 * it. MakeCityKeys reads every city once and stores byte keys for its accent-free name, state,
 * name and country, along with its sort key and initial, then indexes them, all in one
 * transaction. SearchKeyedCities turns the typed text into the same kind of key and finds the
 * cities whose name or state key begins with it. It reads two index ranges when they hold few
 * rows, and otherwise filters the country's keys kept in the shared slot. It answers nullopt when
 * the keys cannot answer, leaving the search to the file. KeyedLetterSearch finds each letter's
 * first city through the initials index.
 */
#include "services/internet/cities/city_keys.h"

#include <algorithm>

#include "foundation/sqlite3x/reader.h"
#include "foundation/sqlite3x/transaction.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_sql_functions.h"

namespace Velora::Services::CitiesDatabase {
namespace {

// The columns follow the insert's parameters: 1 id, 2 country, 3 name, 4 accent-free key, 5 state
// key, 6 initial, 7 sort key, 8 name key, 9 country key.
constexpr char16_t kCreateKeys[] =
    u"CREATE TEMP TABLE city_keys(id INTEGER PRIMARY KEY, country TEXT, name TEXT, accentFreeKey BLOB, stateKey BLOB, "
    u"initial INTEGER, sortKey BLOB, cityNameKey BLOB, countryKey BLOB);";
// The countries whose searches the keys leave to the file.
constexpr char16_t kCreateUnmappable[] = u"CREATE TEMP TABLE unmappable_countries(country TEXT PRIMARY KEY);";
constexpr char16_t kReadCities[] = u"SELECT id, country, cityName, state FROM main.cities;";
constexpr char16_t kInsertKeys[] = u"INSERT INTO temp.city_keys VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr char16_t kInsertUnmappable[] = u"INSERT OR IGNORE INTO temp.unmappable_countries VALUES(?);";
// A search reads its country's entries already in the order it answers in,
// and filters them without touching the table.
constexpr char16_t kIndexSorted[] =
    u"CREATE INDEX temp.city_keys_sorted ON city_keys(country, sortKey, id, accentFreeKey, stateKey);";
constexpr char16_t kIndexAccentFree[] =
    u"CREATE INDEX temp.city_keys_accent_free ON city_keys(country, accentFreeKey, sortKey);";
constexpr char16_t kIndexStates[] = u"CREATE INDEX temp.city_keys_states ON city_keys(country, stateKey, sortKey);";
constexpr char16_t kIndexInitials[] = u"CREATE INDEX temp.city_keys_initials ON city_keys(country, initial, name);";
// The search of all cities reads the names and countries that begin with a
// text in key order.
constexpr char16_t kIndexCityNames[] = u"CREATE INDEX temp.city_keys_names ON city_keys(cityNameKey);";
constexpr char16_t kIndexCountries[] = u"CREATE INDEX temp.city_keys_countries ON city_keys(countryKey);";
constexpr char16_t kIsUnmappable[] = u"SELECT count(*) FROM temp.unmappable_countries WHERE country = ?;";
// A search whose text begins many names filters its country's keys, read in
// order once for the searches of that country; one whose text begins few
// reads the ranges of names and states that begin with it and sorts what it
// found.
constexpr char16_t kCountrySorted[] =
    u"SELECT id, accentFreeKey, stateKey FROM temp.city_keys WHERE country = ?1 ORDER BY sortKey, id;";
constexpr char16_t kCountryUnsorted[] =
    u"SELECT id, accentFreeKey, stateKey FROM temp.city_keys WHERE country = ?1 ORDER BY id;";
// UNION keeps a city whose name and state both begin with the text only once; ties in sortKey go
// by id.
constexpr char16_t kRangesSorted[] =
    u"SELECT id FROM (SELECT id, sortKey FROM temp.city_keys WHERE country = ?1 AND accentFreeKey >= ?2 AND "
    u"accentFreeKey < ?3 UNION SELECT id, sortKey FROM temp.city_keys WHERE country = ?1 AND stateKey >= ?2 AND "
    u"stateKey < ?3) ORDER BY sortKey, id;";
constexpr char16_t kRangesUnsorted[] =
    u"SELECT id FROM temp.city_keys WHERE country = ?1 AND accentFreeKey >= ?2 AND accentFreeKey < ?3 UNION "
    u"SELECT id FROM temp.city_keys WHERE country = ?1 AND stateKey >= ?2 AND stateKey < ?3 ORDER BY id;";
// The rows of both ranges, each counted up to ?4.
constexpr char16_t kCountRanges[] =
    u"SELECT (SELECT count(*) FROM (SELECT 1 FROM temp.city_keys WHERE country = ?1 AND accentFreeKey >= ?2 AND "
    u"accentFreeKey < ?3 LIMIT ?4)) + (SELECT count(*) FROM (SELECT 1 FROM temp.city_keys WHERE country = ?1 AND "
    u"stateKey >= ?2 AND stateKey < ?3 LIMIT ?4));";
// Reading and sorting this many rows of the ranges costs about as much as
// reading the thousands of a large country in order.
constexpr int32_t kRangeRowsAtMost = 512;
// ORDER BY name picks the first name in the column's text order among that country's cities with
// the initial; LIMIT 1 keeps only its id.
constexpr char16_t kFirstOfLetter[] =
    u"SELECT id FROM temp.city_keys WHERE country = ? AND initial = ? ORDER BY name LIMIT 1;";

// No UTF-8 text holds this byte, so a key and this after it bound every key
// that begins with the key.
constexpr char kAfterEveryKey = '\xFF';

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xE000; }

// LIKE reads these, and every surrogate, as U+FFFD.
bool ReadsAsReplacement(char16_t unit) { return IsSurrogate(unit) || unit >= 0xFFFD; }

// Only A to Z fold, as LIKE folds only ASCII case, so "É" stays apart from "é".
char16_t FoldAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit; }

// Standard UTF-8 for one code point: é (U+00E9) gives 0xC3 0xA9, and anything past U+FFFF takes
// the four-byte form.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void BindBytes(sqlite3x::command& query, int index, const std::string& bytes) {
  query.bind_blob(index, bytes.data(), static_cast<int>(bytes.size()));
}

void BindNull(sqlite3x::command& query, int index) { query.bind_blob(index, nullptr, 0); }

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

// The key is the UTF-8 of the text up to its first NUL, with A to Z folded to lower case. "Par"
// and "par" both give "par", so comparing key prefixes follows LIKE's case folding.
std::string LikeKey(std::u16string_view text) {
  const std::u16string_view kept = UpToNul(text);
  std::string key;
  key.reserve(kept.size());
  for (size_t at = 0; at < kept.size(); ++at) {
    char32_t c = kept[at];
    // SQLite joins a surrogate with whatever unit follows it, paired or not.
    if (IsSurrogate(kept[at]) && at + 1 < kept.size()) {
      const char32_t next = kept[++at];
      // For the pair D83D DE00, the low unit gives 0x200 and the high unit's low six bits 0x3D
      // give 0xF400. Its bits 0x3C0 are 0, and adding 0x40 gives 0x10000, so the total is 0x1F600.
      c = (next & 0x03FF) + ((c & 0x003F) << 10) + (((c & 0x03C0) + 0x0040) << 10);
    }
    AppendUtf8(key, c < 0x80 ? FoldAscii(static_cast<char16_t>(c)) : c);
  }
  return key;
}

void MakeCityKeys(sqlite3x::connection& connection, const std::string& locale) {
  // The collator is made before the transaction, so a locale without one throws before anything is
  // created.
  const SortKeys sortKeys(locale);
  sqlite3x::transaction making(connection);
  // The tables, rows and indexes are all made in one transaction, committed only after the last
  // index.
  making.begin();
  connection.execute_non_query(kCreateKeys);
  connection.execute_non_query(kCreateUnmappable);
  sqlite3x::command cities(connection, kReadCities);
  sqlite3x::command insert(connection, kInsertKeys);
  sqlite3x::command unmappable(connection, kInsertUnmappable);
  sqlite3x::reader rows = cities.execute_reader();
  while (rows.read()) {
    insert.bind(1, rows.get_int64(0));
    const Velora::string country = rows.get_string16(1);
    // A NULL country gets a NULL country and country key, so no search by country reaches the row.
    if (rows.is_null(1)) {
      BindNull(insert, 2);
      BindNull(insert, 9);
    } else {
      insert.bind(2, country);
      BindBytes(insert, 9, LikeKey(country.view()));
    }
    const Velora::string name = rows.get_string16(2);
    const std::optional<std::u16string> accentFree = StripDiacritics(UpToNul(name.view()));
    if (accentFree) {
      // The accent-free key is the key of the stripped name, so a typed "Sao" begins the key of
      // "São".
      BindBytes(insert, 4, LikeKey(*accentFree));
    } else {
      BindNull(insert, 4);
      // A name too long to map gets no accent-free key, and its country is marked so that every
      // keyed search of that country declines rather than missing the city.
      if (!rows.is_null(1)) {
        unmappable.bind(1, country);
        unmappable.execute_non_query();
      }
    }
    if (rows.is_null(3)) {
      BindNull(insert, 5);
    } else {
      BindBytes(insert, 5, LikeKey(rows.get_string16(3).view()));
    }
    const std::u16string_view initial = UpToNul(name.view());
    // An empty name, or one starting with a surrogate, gets no initial, so no letter finds it.
    if (initial.empty() || IsSurrogate(initial[0])) {
      BindNull(insert, 6);
    } else {
      insert.bind(6, static_cast<int32_t>(FoldAscii(initial[0])));
    }
    if (rows.is_null(2)) {
      BindNull(insert, 3);
      BindNull(insert, 7);
      BindNull(insert, 8);
    } else {
      insert.bind(3, name);
      // The byte count covers the whole name; SortKeys::Of cuts it to 255 bytes, as the "sort"
      // collation would.
      BindBytes(insert, 7, sortKeys.Of(name.c_str(), name.length() * static_cast<int>(sizeof(char16_t))));
      BindBytes(insert, 8, LikeKey(name.view()));
    }
    insert.execute_non_query();
  }
  rows.close();
  connection.execute_non_query(kIndexSorted);
  connection.execute_non_query(kIndexAccentFree);
  connection.execute_non_query(kIndexStates);
  connection.execute_non_query(kIndexInitials);
  connection.execute_non_query(kIndexCityNames);
  connection.execute_non_query(kIndexCountries);
  making.commit();
}

void BindPrefixRange(sqlite3x::command& query, int first, const std::string& key) {
  BindBytes(query, first, key);
  // The range [key, key + 0xFF) holds every key that begins with key: "par" bounds "paris" and
  // "parma" but not "pas".
  BindBytes(query, first + 1, key + kAfterEveryKey);
}

// A NUL, or any unit that LIKE reads as U+FFFD, makes SearchKeyedCities answer nullopt.
bool KeysAnswer(std::u16string_view text) {
  return std::none_of(
      text.begin(), text.end(), [](char16_t unit) { return unit == u'\0' || ReadsAsReplacement(unit); });
}

CityIds CountryKeys::Matching(const std::string& key) const {
  const std::string end = key + kAfterEveryKey;
  // A key compares as SQLite compares blobs: bytes unsigned, then length.
  const auto inRange = [&](const std::optional<std::pair<uint32_t, uint32_t>>& at) {
    if (!at) return false;
    const std::string_view value(bytes.data() + at->first, at->second);
    return value >= key && value < end;
  };
  CityIds ids;
  for (const Entry& entry : entries) {
    // Entries keep the order they were read in, so the ids come out in sort order or in id order,
    // as the kept country was read. An entry that matches by both name and state is added once.
    if (inRange(entry.accentFree) || inRange(entry.state)) ids.push_back(entry.id);
  }
  return ids;
}

namespace {

// The country's keys, read anew unless the slot keeps them already.
const CountryKeys& KeptCountry(sqlite3x::connection& connection, const Velora::string& country, bool sorted) {
  SharedConnection& shared = CitiesConnection();
  VELORA_ASSERT(shared.connection.get() == &connection);
  // The slot is reused only for the same country read in the same order; any other search replaces
  // it, and the reference returned stays good until then.
  if (shared.lastCountry && shared.lastCountry->sorted == sorted &&
      shared.lastCountry->country.view() == country.view()) {
    return *shared.lastCountry;
  }
  auto keys = std::make_shared<CountryKeys>();
  keys->country = country;
  keys->sorted = sorted;
  sqlite3x::command query(connection, sorted ? kCountrySorted : kCountryUnsorted);
  query.bind(1, country);
  sqlite3x::reader rows = query.execute_reader();
  const auto keep = [&](int column) -> std::optional<std::pair<uint32_t, uint32_t>> {
    if (rows.is_null(column)) return std::nullopt;
    const std::string key = rows.get_blob(column);
    // All of the country's keys live in one byte string, each entry keeping an offset and a
    // length; a NULL key keeps nullopt and never matches.
    const auto at = static_cast<uint32_t>(keys->bytes.size());
    keys->bytes += key;
    return std::pair{at, static_cast<uint32_t>(key.size())};
  };
  while (rows.read()) keys->entries.push_back({rows.get_int64(0), keep(1), keep(2)});
  shared.lastCountry = std::move(keys);
  return *shared.lastCountry;
}

}  // namespace

std::optional<CityIds> SearchKeyedCities(sqlite3x::connection& connection, const Velora::string& text,
                                         const Velora::string& country, bool sorted) {
  const std::u16string_view typed = text.view();
  if (!KeysAnswer(typed)) return std::nullopt;
  sqlite3x::command unmappable(connection, kIsUnmappable);
  unmappable.bind(1, country);
  // A country marked as holding a name too long to map could miss a city, so its searches are left
  // to the file.
  if (unmappable.execute_int64().value != 0) return std::nullopt;
  const std::string first = LikeKey(typed);
  sqlite3x::command count(connection, kCountRanges);
  count.bind(1, country);
  BindPrefixRange(count, 2, first);
  // Each range counts up to 513 rows, enough to tell whether the two together exceed 512; a city
  // in both ranges counts twice. For example, 300 names and 250 states give 550, so the kept keys
  // are filtered instead.
  count.bind(4, kRangeRowsAtMost + 1);
  const bool few = count.execute_int64().value <= kRangeRowsAtMost;
  // With many rows, the country's keys, read once and kept, are filtered here instead of sorting a
  // large range.
  if (!few) return KeptCountry(connection, country, sorted).Matching(first);
  sqlite3x::command query(connection, sorted ? kRangesSorted : kRangesUnsorted);
  query.bind(1, country);
  BindPrefixRange(query, 2, first);
  CityIds ids;
  sqlite3x::reader rows = query.execute_reader();
  while (rows.read()) ids.push_back(rows.get_int64(0));
  return ids;
}

KeyedLetterSearch::KeyedLetterSearch(sqlite3x::connection& connection, const Velora::string& country)
    : query_(connection, kFirstOfLetter) {
  // The country is bound once; FirstCity rebinds only the letter on each call.
  query_.bind(1, country);
}

bool KeyedLetterSearch::Answers(char16_t letter) { return letter != u'\0' && !ReadsAsReplacement(letter); }

zentrix::optional<int64_t> KeyedLetterSearch::FirstCity(char16_t letter) {
  // The letter folds as the stored initials did, so 'P' and 'p' find the same first city.
  query_.bind(2, static_cast<int32_t>(FoldAscii(letter)));
  return query_.execute_int64();
}

}  // namespace Velora::Services::CitiesDatabase
