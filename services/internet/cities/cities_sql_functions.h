// The two additions the cities database makes to its connection: the SQL
// function "stripdiacritics", so that a name typed without accents finds one
// written with them, and the collation "sort", so that lists follow the
// device's language rather than the order of code units.
#pragma once

#include <sqlite3.h>
#include <unicode/coll.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velora::Services::CitiesDatabase {

// The mapped text and its terminator must fit this many UTF-16 units; a
// longer one fails the statement as too big.
inline constexpr size_t kStripDiacriticsUnits = 512;

// The text decomposed, without its non-spacing marks, composed again;
// nullopt when the result does not fit kStripDiacriticsUnits.
std::optional<std::u16string> StripDiacritics(std::u16string_view text);

// "stripdiacritics"(value): one UTF-16 argument; NULL maps to the empty text.
// Throws sqlite3x::database_error when SQLite refuses the registration.
void RegisterStripDiacritics(sqlite3* db);

// The ICU locale of the phone's system language ("en_US" when it has none).
std::string DeviceCollationLocale();

// "sort"(a, b) over UTF-16 texts: each key is cut to its first 255 bytes (a
// key longer than 127 characters keeps the low byte of its 128th), ends at
// its first NUL, and the two compare under the locale's collator as -1, 0
// or 1. Throws sqlite3x::database_error when no collator can be made for the
// locale or SQLite refuses the registration.
void RegisterSortCollation(sqlite3* db, const std::string& locale);

// Keys in the order of "sort": two texts' keys compare with memcmp (the
// shorter first when one begins the other) as the collation compares the
// texts, so that an index on the keys lists names in the device's order.
class SortKeys {
 public:
  // Throws sqlite3x::database_error when no collator can be made for the locale.
  explicit SortKeys(const std::string& locale);
  // The key of a UTF-16 text of `bytes` bytes, cut as the collation cuts it.
  std::string Of(const void* text, int bytes) const;

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace Velora::Services::CitiesDatabase
