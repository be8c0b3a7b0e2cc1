// The two forms a list of quotes takes outside the service: the quote
// library's text ("NAME,NOW,CHANGE,YESTERDAY|" records) and the stored
// registry value (96-byte records of four 12-unit UTF-16 fields). Plain data
// and pure functions, so that the fetch thread and the device tool use them
// without the service.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velora::Services::KSTL_deep {

struct StockQuote {
  std::u16string name;
  std::u16string now;
  std::u16string change;
  std::u16string yesterday;

  bool operator==(const StockQuote&) const = default;
};

inline constexpr size_t kFieldUnits = 12;
inline constexpr size_t kRecordBytes = 4 * kFieldUnits * sizeof(char16_t);
// A field holds its text and a NUL.
inline constexpr size_t kMaxTextUnits = kFieldUnits - 1;
// At most this many records of a library text are looked at.
inline constexpr size_t kMaxLibraryRecords = 6;
// A library text is looked for its NUL this far, no further.
inline constexpr size_t kLibraryTextLimit = 65536;

// The library's text up to its NUL; nullopt for a null text or one without a
// NUL within kLibraryTextLimit units.
std::optional<std::u16string_view> BoundedLibraryText(const char16_t* text);

// At most kMaxTextUnits units, never ending inside a surrogate pair.
std::u16string CutToField(std::u16string_view text);

// The records of a library text: each ended by "|", at most
// kMaxLibraryRecords looked at, text after the last bar ignored. A record with
// fewer than four fields repeats its last one; a record of four empty fields
// is skipped. Each record is written to the debug output as it is read;
// texts come out cut to a field.
std::vector<StockQuote> ParseStockText(std::u16string_view text);

// The stored form: the records in order, each field its text, a NUL and
// zeros up to its 12 units (little-endian).
std::vector<uint8_t> EncodeStockRecords(std::span<const StockQuote> quotes);
// Each whole record of the value (a remainder is ignored); a field is read
// up to its NUL, or all 12 units when it has none.
std::vector<StockQuote> DecodeStockRecords(std::span<const uint8_t> bytes);

// Six records of " -" with "0.0" for each price: the lists of a new device.
std::vector<StockQuote> DefaultStockQuotes();

}  // namespace Velora::Services::KSTL_deep
