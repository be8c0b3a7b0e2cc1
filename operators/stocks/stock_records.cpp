/*
 * Converts quote lists between the library's text form and the fixed-size stored form. Parsing
 * splits bar-ended records into four comma fields and cuts each one to 11 units. Encoding writes
 * each quote as four 12-unit little-endian fields in a zero-filled buffer, and decoding reads each
 * field up to its first NUL.
 */
#include "operators/stocks/stock_records.h"

#include <array>

#include "platform/ce/debug_output.h"

namespace Velora::Services::KSTL_deep {
namespace {

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The field before the next comma, which goes with it; with no comma left,
// the whole rest, which stays for the next field.
std::u16string_view TakeField(std::u16string_view& rest) {
  // For "A,1": the first call returns "A" and leaves "1"; every later call returns "1" and leaves
  // it in place.
  const size_t comma = rest.find(u',');
  if (comma == std::u16string_view::npos) return rest;
  const std::u16string_view field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return field;
}

// Only the cut text's units are written. The NUL and padding come from EncodeStockRecords'
// zero-filled buffer, and the 11-unit cut keeps each field's 12th unit zero.
void PutField(uint8_t* at, std::u16string_view text) {
  const std::u16string cut = CutToField(text);
  for (size_t unit = 0; unit < cut.size(); ++unit) {
    at[2 * unit] = static_cast<uint8_t>(cut[unit] & 0xFF);
    at[2 * unit + 1] = static_cast<uint8_t>(cut[unit] >> 8);
  }
}

// At most 12 units are read, so a field without a NUL yields all 12.
std::u16string GetField(const uint8_t* at) {
  std::u16string text;
  for (size_t unit = 0; unit < kFieldUnits; ++unit) {
    const char16_t value = static_cast<char16_t>(at[2 * unit] | (at[2 * unit + 1] << 8));
    if (value == u'\0') break;
    text += value;
  }
  return text;
}

}  // namespace

std::optional<std::u16string_view> BoundedLibraryText(const char16_t* text) {
  if (text == nullptr) return std::nullopt;
  // No more than kLibraryTextLimit units are scanned; a text with no NUL within them is refused
  // instead of read further.
  for (size_t length = 0; length < kLibraryTextLimit; ++length) {
    if (text[length] == u'\0') return std::u16string_view(text, length);
  }
  return std::nullopt;
}

std::u16string CutToField(std::u16string_view text) {
  if (text.size() <= kMaxTextUnits) return std::u16string(text);
  size_t length = kMaxTextUnits;
  // When unit 11 is a lead surrogate, its trail would fall past the cut, so the result is 10
  // units.
  if (IsLeadSurrogate(text[length - 1])) --length;
  return std::u16string(text.substr(0, length));
}

std::vector<StockQuote> ParseStockText(std::u16string_view text) {
  std::vector<StockQuote> quotes;
  size_t position = 0;
  // Skipped empty records count too, so a text of seven records yields at most six quotes, and
  // fewer when some are empty.
  for (size_t examined = 0; examined < kMaxLibraryRecords; ++examined) {
    const size_t bar = text.find(u'|', position);
    if (bar == std::u16string_view::npos) break;
    const std::u16string record(text.substr(position, bar - position));
    NKDbgPrintfW(u"[KSTLStock]::FetchStockInfo() - %s\r\n", record.c_str());
    std::u16string_view rest = record;
    std::array<std::u16string, 4> fields;
    // Each field is cut after the split, so a long name does not shift the other fields.
    for (std::u16string& field : fields) field = CutToField(TakeField(rest));
    if (!(fields[0].empty() && fields[1].empty() && fields[2].empty() && fields[3].empty())) {
      quotes.push_back(StockQuote{fields[0], fields[1], fields[2], fields[3]});
    }
    position = bar + 1;
  }
  return quotes;
}

std::vector<uint8_t> EncodeStockRecords(std::span<const StockQuote> quotes) {
  // Six quotes give a 576-byte zero-filled buffer.
  std::vector<uint8_t> bytes(quotes.size() * kRecordBytes, 0);
  constexpr size_t kFieldBytes = kFieldUnits * sizeof(char16_t);
  for (size_t index = 0; index < quotes.size(); ++index) {
    uint8_t* record = bytes.data() + index * kRecordBytes;
    PutField(record, quotes[index].name);
    PutField(record + kFieldBytes, quotes[index].now);
    PutField(record + 2 * kFieldBytes, quotes[index].change);
    PutField(record + 3 * kFieldBytes, quotes[index].yesterday);
  }
  return bytes;
}

std::vector<StockQuote> DecodeStockRecords(std::span<const uint8_t> bytes) {
  std::vector<StockQuote> quotes;
  constexpr size_t kFieldBytes = kFieldUnits * sizeof(char16_t);
  // 200 bytes hold two whole records (192 bytes); the remaining 8 are ignored.
  for (size_t offset = 0; offset + kRecordBytes <= bytes.size(); offset += kRecordBytes) {
    const uint8_t* record = bytes.data() + offset;
    quotes.push_back(StockQuote{GetField(record),
                                GetField(record + kFieldBytes),
                                GetField(record + 2 * kFieldBytes),
                                GetField(record + 3 * kFieldBytes)});
  }
  return quotes;
}

std::vector<StockQuote> DefaultStockQuotes() {
  return std::vector<StockQuote>(6, StockQuote{u" -", u"0.0", u"0.0", u"0.0"});
}

}  // namespace Velora::Services::KSTL_deep
