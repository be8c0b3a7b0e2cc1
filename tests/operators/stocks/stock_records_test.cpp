// The quote library's text and the stored records, read and written.
#include "operators/stocks/stock_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "tests/operators/stocks/stock_quote_printer.h"

namespace {

using Velora::Services::KSTL_deep::BoundedLibraryText;
using Velora::Services::KSTL_deep::CutToField;
using Velora::Services::KSTL_deep::DecodeStockRecords;
using Velora::Services::KSTL_deep::DefaultStockQuotes;
using Velora::Services::KSTL_deep::EncodeStockRecords;
using Velora::Services::KSTL_deep::kLibraryTextLimit;
using Velora::Services::KSTL_deep::kRecordBytes;
using Velora::Services::KSTL_deep::ParseStockText;
using Velora::Services::KSTL_deep::StockQuote;

// One input for ParseStockText and the quotes it must give; `what` is printed when a case fails,
// so each failure names its case.
struct ParseCase {
  const char* what;
  std::u16string text;
  std::vector<StockQuote> quotes;
};

// A record ends at "|" and its fields are split by ","; text after the last bar is never read, a
// missing field repeats the one before it, an all-empty record is dropped, and only the first six
// records are looked at, empty ones included.
TEST(StockTextTest, RecordsAreReadAsTheLibraryWritesThem) {
  // Seven records, one more than the six the parser looks at, so "g" must be missing from the
  // result.
  const std::u16string seven = u"a,1,2,3|b,1,2,3|c,1,2,3|d,1,2,3|e,1,2,3|f,1,2,3|g,1,2,3|";
  const ParseCase cases[] = {
      {"two records and a tail without a bar",
       u"a,1,2,3|b,4,5,6|c,7,8,9",
       {{u"a", u"1", u"2", u"3"}, {u"b", u"4", u"5", u"6"}}},
      {"a name and one price repeat the price", u"n,1|", {{u"n", u"1", u"1", u"1"}}},
      {"a name alone fills every field", u"n|", {{u"n", u"n", u"n", u"n"}}},
      {"four empty fields are no record", u",,,|", {}},
      {"an empty record between two is skipped",
       u"a,1,2,3||b,4,5,6|",
       {{u"a", u"1", u"2", u"3"}, {u"b", u"4", u"5", u"6"}}},
      {"seven records give six",
       seven,
       {{u"a", u"1", u"2", u"3"},
        {u"b", u"1", u"2", u"3"},
        {u"c", u"1", u"2", u"3"},
        {u"d", u"1", u"2", u"3"},
        {u"e", u"1", u"2", u"3"},
        {u"f", u"1", u"2", u"3"}}},
      {"an empty record counts among the six looked at", u"|||||a,1,2,3|b,1,2,3|", {{u"a", u"1", u"2", u"3"}}},
      {"a fifth field is dropped", u"n,1,2,3,4|", {{u"n", u"1", u"2", u"3"}}},
      {"a 12-unit name is cut to 11", u"ABCDEFGHIJKL,1,2,3|", {{u"ABCDEFGHIJK", u"1", u"2", u"3"}}},
      {"no bar at all", u"a,1,2,3", {}},
      {"the empty text", u"", {}},
  };
  // The parser writes each record it looks at to the debug output, as the next test shows; the
  // capture is held for the whole loop of cases.
  ce::DebugOutputCapture debug(true);
  for (const ParseCase& c : cases) EXPECT_EQ(ParseStockText(c.text), c.quotes) << c.what;
}

TEST(StockTextTest, EachRecordLookedAtIsWrittenToTheDebugOutput) {
  ce::DebugOutputCapture debug(true);
  // "a,1" and ",,," each end in a bar, so both are written, the empty record too; "tail" has no
  // bar and gives no line.
  ParseStockText(u"a,1|,,,|tail");
  EXPECT_EQ(debug.Text(), u"[KSTLStock]::FetchStockInfo() - a,1\r\n[KSTLStock]::FetchStockInfo() - ,,,\r\n");
}

// CutToField keeps at most 11 units, and takes one fewer when the 11th would be the first half of
// a surrogate pair.
TEST(StockTextTest, ACutNeverEndsInsideASurrogatePair) {
  const struct {
    std::u16string text;
    std::u16string cut;
  } cases[] = {
      {u"0123456789\U0001F600", u"0123456789"},  // the pair would be units 11 and 12
      {u"012345678\U0001F600x", u"012345678\U0001F600"},
      {u"01234567890", u"01234567890"},
      {u"", u""},
  };
  // In the second case, 9 digits plus the 2-unit pair make 11 units, so the pair fits whole and
  // only the "x" goes; the failure message prints the input's length.
  for (const auto& [text, cut] : cases) EXPECT_EQ(CutToField(text), cut) << text.size();
}

TEST(StockTextTest, ALibraryTextWithoutANulWithinItsBoundIsNull) {
  // Exactly kLibraryTextLimit units with no NUL among them, so a NUL could only come after the
  // bound.
  std::u16string text(kLibraryTextLimit, u'x');
  EXPECT_FALSE(BoundedLibraryText(text.data()));  // the terminator is one past the bound
  // A NUL at the last place inside the bound makes the text the kLibraryTextLimit - 1 units before
  // it.
  text[kLibraryTextLimit - 1] = u'\0';
  ASSERT_TRUE(BoundedLibraryText(text.data()));
  EXPECT_EQ(BoundedLibraryText(text.data())->size(), kLibraryTextLimit - 1);
  // A null pointer gives no text rather than an empty one.
  EXPECT_FALSE(BoundedLibraryText(nullptr));
}

// Each text is stored as little-endian UTF-16 in its own area of the record and every byte after
// it is zero: the name starts at byte 0, the second field at 24 and the fourth at 72.
TEST(StockRecordsTest, FieldsLieAtTheirOffsetsEachWithItsNul) {
  // One quote encodes to exactly kRecordBytes bytes, with no header before it.
  const std::vector<uint8_t> bytes = EncodeStockRecords(std::vector<StockQuote>{{u"AB", u"1", u"", u"\u00E9"}});
  ASSERT_EQ(bytes.size(), kRecordBytes);
  const std::vector<uint8_t> expected = [] {
    std::vector<uint8_t> record(kRecordBytes, 0);
    record[0] = 'A';
    record[2] = 'B';
    record[24] = '1';
    // U+00E9 is stored low byte first, so 0xE9 is followed by a zero high byte and then the zero
    // unit that ends the text.
    record[72] = 0xE9;
    return record;
  }();
  EXPECT_EQ(bytes, expected);
}

TEST(StockRecordsTest, StoredRecordsAreReadBack) {
  // An 11-unit name is the longest a field keeps, so it must come back unchanged.
  const std::vector<StockQuote> quotes = {{u"ABCDEFGHIJK", u"12.5", u"-0.25", u"12.75"},
                                          {u" -", u"0.0", u"0.0", u"0.0"}};
  EXPECT_EQ(DecodeStockRecords(EncodeStockRecords(quotes)), quotes);
  // The default quotes survive the same round trip.
  EXPECT_EQ(DecodeStockRecords(EncodeStockRecords(DefaultStockQuotes())), DefaultStockQuotes());
}

TEST(StockRecordsTest, DamagedValuesReadAsFarAsTheyHold) {
  // A record of zeros whose name area holds 12 units, "a" to "l", in 24 bytes, with no zero unit
  // among them.
  std::vector<uint8_t> noNul(kRecordBytes, 0);
  for (size_t unit = 0; unit < 12; ++unit) noNul[2 * unit] = static_cast<uint8_t>('a' + unit);
  std::vector<uint8_t> withRemainder = EncodeStockRecords(std::vector<StockQuote>{{u"a", u"1", u"2", u"3"}});
  // 95 extra bytes after one whole record, fewer than kRecordBytes, so they make no second record.
  withRemainder.resize(withRemainder.size() + 95, 'x');
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<StockQuote> quotes;
  } cases[] = {
      {"a name without its NUL reads all 12 units", noNul, {{u"abcdefghijkl", u"", u"", u""}}},
      {"a remainder short of a record is ignored", withRemainder, {{u"a", u"1", u"2", u"3"}}},
      {"one placeholder byte holds no record", {0}, {}},
      {"nothing", {}, {}},
  };
  // Decoding reads whole records only, and a name with no NUL is read up to its area's end.
  for (const auto& c : cases) EXPECT_EQ(DecodeStockRecords(c.bytes), c.quotes) << c.what;
}

}  // namespace
