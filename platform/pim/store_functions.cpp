/*
 * Gives pim.db's SQL a caseless text collation and a number_key function, and gives C++ the same
 * NumberKey, so a searched number and a stored number reduce to one key. RegisterStoreFunctions
 * must run on a connection before SQL naming CASELESS or number_key can be prepared there.
 */
#include "platform/pim/store_functions.h"

#include <cstring>

#include "platform/ce/case_mapping.h"

namespace pim {
namespace {

constexpr size_t kMatchedDigits = 8;

std::u16string_view Units(const void* bytes, int byteCount) {
  return {static_cast<const char16_t*>(bytes), static_cast<size_t>(byteCount) / sizeof(char16_t)};
}

int CompareCaselessUnits(void*, int leftBytes, const void* left, int rightBytes, const void* right) {
  // Byte counts are halved into UTF-16 units, and the result folds to -1, 0 or 1.
  const int difference = ce::CompareCaseless(Units(left, leftBytes), Units(right, rightBytes));
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

void NumberKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  // Non-text values give NULL, and NULL never equals a bound key, so numbers stored as integers
  // never match.
  if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT) {
    sqlite3_result_null(context);
    return;
  }
  // A UTF-16 text may lie at an odd address inside a page: copied as bytes.
  const void* text = sqlite3_value_text16(arguments[0]);
  std::u16string number(static_cast<size_t>(sqlite3_value_bytes16(arguments[0])) / 2, u'\0');
  if (!number.empty()) std::memcpy(number.data(), text, number.size() * sizeof(char16_t));
  const std::u16string key = NumberKey(number);
  sqlite3_result_text16(context, key.data(), static_cast<int>(key.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

}  // namespace

const char kPhoneNumberIds[] =
    "(9895967, 9830431, 10027039, 10289183, 10354719, 10485791, 9961503, 10092575, 10420255, 10551327)";

std::u16string NumberDigits(std::u16string_view number) {
  std::u16string digits;
  for (const char16_t unit : number) {
    if (unit >= u'0' && unit <= u'9') digits += unit;
  }
  return digits;
}

// Keeps only ASCII digits, then the last eight: "+1 (555) 010-1234" gives "15550101234", then
// "50101234". Fewer than eight digits stay whole, and no digits give an empty key.
std::u16string NumberKey(std::u16string_view number) {
  std::u16string digits = NumberDigits(number);
  if (digits.size() > kMatchedDigits) digits.erase(0, digits.size() - kMatchedDigits);
  return digits;
}

// Both registrations must succeed, and the collation is registered first. SQLITE_DETERMINISTIC
// tells SQLite that number_key always gives the same key for the same input.
bool RegisterStoreFunctions(sqlite3* db) {
  // Aligned: the collation reads the texts as units.
  return sqlite3_create_collation_v2(db, "CASELESS", SQLITE_UTF16_ALIGNED, nullptr, CompareCaselessUnits, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db,
                                    "number_key",
                                    1,
                                    SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                    nullptr,
                                    NumberKeyFunction,
                                    nullptr,
                                    nullptr,
                                    nullptr) == SQLITE_OK;
}

}  // namespace pim
