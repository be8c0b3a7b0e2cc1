/*
 * Implements the SQL function and the collation that the cities connection gains, and the byte
 * sort keys that follow that collation's order. stripdiacritics decomposes its UTF-16 argument
 * with NFD, drops the non-spacing marks and recomposes with NFC. "sort" and SortKeys both cut each
 * text through SortKey before the ICU collator compares it or makes its key, so memcmp of two keys
 * agrees with the collation. The collator handed to SQLite is deleted through DestroyCollator.
 */
#include "services/internet/cities/cities_sql_functions.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/system_language.h"

namespace Velora::Services::CitiesDatabase {
namespace {

// The cut below keeps bytes in memory order; only on a little-endian machine
// is the kept half of a split unit its low byte.
static_assert(std::endian::native == std::endian::little, "the collation cuts UTF-16 keys by bytes");

constexpr size_t kSortKeyBytes = 255;
constexpr size_t kSortKeyUnits = 256;

void StripDiacriticsFunction(sqlite3_context* context, int, sqlite3_value** values) {
  const auto* text = static_cast<const char16_t*>(sqlite3_value_text16le(values[0]));
  if (text == nullptr) {
    // A NULL argument answers the empty text; the static literal needs no copy.
    sqlite3_result_text16le(context, u"", 0, SQLITE_STATIC);
    return;
  }
  const auto bytes = static_cast<size_t>(sqlite3_value_bytes16(values[0]));
  // The text ends at its first NUL, as a terminated text does.
  const std::u16string_view whole(text, bytes / sizeof(char16_t));
  const std::optional<std::u16string> mapped = StripDiacritics(whole.substr(0, whole.find(u'\0')));
  if (!mapped) {
    // A mapping longer than kStripDiacriticsUnits fails the statement as too big rather than
    // answering a shortened name.
    sqlite3_result_error_toobig(context);
    return;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, because mapped is freed when the function
  // returns; the length is given in bytes.
  sqlite3_result_text16le(
      context, mapped->data(), static_cast<int>(mapped->size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// The key's first 255 bytes in a zeroed buffer, so that it always ends.
std::array<char16_t, kSortKeyUnits> SortKey(const void* key, int bytes) {
  std::array<char16_t, kSortKeyUnits> buffer{};
  // A negative byte count copies nothing, which leaves an empty key.
  std::memcpy(buffer.data(), key, std::min(static_cast<size_t>(std::max(bytes, 0)), kSortKeyBytes));
  return buffer;
}

int SortCollation(void* collator, int firstBytes, const void* first, int secondBytes, const void* second) {
  const auto a = SortKey(first, firstBytes);
  const auto b = SortKey(second, secondBytes);
  UErrorCode status = U_ZERO_ERROR;
  // A length of -1 makes ICU read each key up to its first NUL, which is at the latest the zeroed
  // unit after the copied bytes.
  const UCollationResult result = static_cast<icu::Collator*>(collator)->compare(a.data(), -1, b.data(), -1, status);
  // A comparison that cannot be made keeps the pair's order stable.
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

void DestroyCollator(void* collator) { delete static_cast<icu::Collator*>(collator); }

std::unique_ptr<icu::Collator> MakeCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status) || !collator) throw sqlite3x::database_error("unable to make the sort collator", SQLITE_ERROR);
  return collator;
}

}  // namespace

std::optional<std::u16string> StripDiacritics(std::u16string_view text) {
  // ASCII has no marks and is its own normal form: most names need no mapping.
  if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
    // The +1 counts the terminator, so 511 ASCII units pass and 512 do not.
    if (text.size() + 1 > kStripDiacriticsUnits) return std::nullopt;
    return std::u16string(text);
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // When a normalizer cannot be had, the name maps to the empty text, not to nullopt.
  if (U_FAILURE(status)) return std::u16string();
  // The read-only alias avoids a copy; text outlives it within this call.
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  const icu::UnicodeString decomposed = nfd->normalize(source, status);
  icu::UnicodeString kept;
  for (int32_t at = 0; at < decomposed.length();) {
    const UChar32 c = decomposed.char32At(at);
    // For "é", NFD gives "e" followed by U+0301, a non-spacing mark, so only "e" is kept; letters
    // and spacing marks stay.
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    at += U16_LENGTH(c);
  }
  const icu::UnicodeString composed = nfc->normalize(kept, status);
  if (U_FAILURE(status)) return std::u16string();
  if (static_cast<size_t>(composed.length()) + 1 > kStripDiacriticsUnits) return std::nullopt;
  return std::u16string(composed.getBuffer(), static_cast<size_t>(composed.length()));
}

void RegisterStripDiacritics(sqlite3* db) {
  if (sqlite3_create_function16(
          db, u"stripdiacritics", 1, SQLITE_UTF16LE, nullptr, &StripDiacriticsFunction, nullptr, nullptr) !=
      SQLITE_OK) {
    throw sqlite3x::database_error(db);
  }
}

std::string DeviceCollationLocale() {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // The system language id is read as a Windows LCID and turned into an ICU locale name.
  const int32_t length = uloc_getLocaleForLCID(GetSystemDefaultLangID(), name, sizeof(name), &status);
  if (U_FAILURE(status) || length <= 0) return "en_US";
  return std::string(name, static_cast<size_t>(length));
}

void RegisterSortCollation(sqlite3* db, const std::string& locale) {
  std::unique_ptr<icu::Collator> collator = MakeCollator(locale);
  // SQLite owns the collator from here, even when the registration fails.
  const int result =
      sqlite3_create_collation_v2(db, "sort", SQLITE_UTF16, collator.release(), &SortCollation, &DestroyCollator);
  if (result != SQLITE_OK) throw sqlite3x::database_error(db);
}

SortKeys::SortKeys(const std::string& locale) : collator_(MakeCollator(locale)) {}

std::string SortKeys::Of(const void* text, int bytes) const {
  const auto cut = SortKey(text, bytes);
  std::string key(kSortKeyBytes, '\0');
  for (;;) {
    // The length counts the key's terminating 0, which is left out.
    const int32_t length =
        collator_->getSortKey(cut.data(), -1, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // getSortKey answers the length it needs, terminator included. When that exceeds the buffer,
    // the buffer grows to it and the key is made again. For example, a needed 300 on 255 bytes
    // grows the buffer to 300; the second pass fits and the key keeps 299 bytes.
    if (length <= static_cast<int32_t>(key.size())) {
      key.resize(static_cast<size_t>(std::max(length - 1, 0)));
      return key;
    }
    key.resize(static_cast<size_t>(length));
  }
}

}  // namespace Velora::Services::CitiesDatabase
