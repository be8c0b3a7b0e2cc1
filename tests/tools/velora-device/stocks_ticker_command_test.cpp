// velora-device as the quote library's and the ticker programs' side: the
// settings each command writes for the fakes, the stored lists it shows,
// and the words refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/names.h"
#include "operators/stocks/stock_records.h"
#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using StocksTickerCommandTest = velora::testing::DeviceTest;

// Device runs velora-device inside this process with the given words and returns what it ended
// with; the tests read its exit status and its standard output from the result.
velora::testing::InProcessResult Device(const std::vector<std::string>& words) {
  return velora::testing::RunInProcess(words);
}

std::u16string Text(HKEY root, const char16_t* key, const char16_t* name) {
  std::u16string text;
  return ce::RegistryReadString(root, key, name, &text) == S_OK ? text : u"<none>";
}

// Number ignores what RegistryGetDWORD returns and starts from 0xDEAD, a number none of these
// checks expect, so a value that is absent or unreadable fails every comparison instead of passing
// as 0.
DWORD Number(HKEY root, const char16_t* key, const char16_t* name) {
  DWORD value = 0xDEAD;
  RegistryGetDWORD(root, key, name, &value);
  return value;
}

// The HKLM keys the commands write the fakes' settings under: one for the quote library and one
// for each of the two ticker libraries.
constexpr char16_t kStocks[] = u"Software\\Velora\\Device\\Companions\\Stocks";
constexpr char16_t kTickerA[] = u"Software\\Velora\\Device\\Companions\\TickerA";
constexpr char16_t kTickerB[] = u"Software\\Velora\\Device\\Companions\\TickerB";

// The steps build on each other: a text answer for market leaves MarketNull at 0, --null for
// personal sets PersonalNull to 1, and a later text answer for personal clears that flag again.
TEST_F(StocksTickerCommandTest, StocksAnswerSetsWhatTheFakeLibraryAnswers) {
  ASSERT_EQ(Device({"stocks", "answer", "market", "A,1,2,3|"}).exit, 0);
  ASSERT_EQ(Device({"stocks", "answer", "personal", "--null"}).exit, 0);
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kStocks, u"Market"), u"A,1,2,3|");
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kStocks, u"MarketNull"), 0u);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kStocks, u"PersonalNull"), 1u);
  ASSERT_EQ(Device({"stocks", "answer", "personal", "B,4|"}).exit, 0);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kStocks, u"PersonalNull"), 0u) << "a text ends the null answer";
  ASSERT_EQ(Device({"stocks", "answer", "--init-fail"}).exit, 0);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kStocks, u"InitFails"), 1u);
}

TEST_F(StocksTickerCommandTest, StocksShowPrintsEachStoredRecordMarketFirst) {
  // Before anything is stored, show prints nothing at all, not even a header line.
  EXPECT_EQ(Device({"stocks", "show"}).out, "") << "nothing stored yet";
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The stored lists live as binary values under the HKCU stock data key, which this test creates
  // directly instead of through a command.
  ASSERT_EQ(
      RegCreateKeyExW(
          HKEY_CURRENT_USER, Velora::Operators::Names::kStockDataKey, 0, nullptr, 0, 0, nullptr, &key, &disposition),
      ERROR_SUCCESS);
  // store encodes the quotes with EncodeStockRecords and writes the bytes as one REG_BINARY value;
  // its ASSERT only leaves the lambda, so a failed write is reported but the test goes on.
  const auto store = [key](const char16_t* name, const std::vector<Velora::Services::KSTL_deep::StockQuote>& quotes) {
    const std::vector<uint8_t> bytes = Velora::Services::KSTL_deep::EncodeStockRecords(quotes);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  };
  // PersonalData is written before MarketData, yet the expected output lists market first, so
  // show's order does not follow the order the values were stored in.
  store(u"PersonalData", {{u"Mine", u"1", u"0", u"1"}});
  // A tab inside a name is printed as the two characters backslash and t, so the columns stay
  // apart; empty fields print as empty columns between the tabs.
  store(u"MarketData", {{u"Tab\tName", u"2", u"+1", u"1"}, {u"B", u"", u"", u""}});
  RegCloseKey(key);
  // Each line is the list's name, the record's index within that list, then the record's four
  // fields, all tab-separated.
  EXPECT_EQ(Device({"stocks", "show"}).out,
            "market\t0\tTab\\tName\t2\t+1\t1\n"
            "market\t1\tB\t\t\t\n"
            "personal\t0\tMine\t1\t0\t1\n");
}

TEST_F(StocksTickerCommandTest, TickerFeedSetsEachLibrarysItem) {
  ASSERT_EQ(Device({"ticker", "feed", "a", "T", "X", "--speed", "-30", "--red", "--image", "\\p.png"}).exit, 0);
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kTickerA, u"Title"), u"T");
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kTickerA, u"Text"), u"X");
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kTickerA, u"Image"), u"\\p.png");
  // Speed is read as a DWORD, so the cast back to int32_t is what shows the -30 was kept as a
  // negative number.
  EXPECT_EQ(static_cast<int32_t>(Number(HKEY_LOCAL_MACHINE, kTickerA, u"Speed")), -30);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"Red"), 1u);
  // --none sets the None flag; a later feed with a title and text clears it, and also resets Speed
  // to 100 and Red to 0 because those options were not given again.
  ASSERT_EQ(Device({"ticker", "feed", "a", "--none"}).exit, 0);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"None"), 1u);
  ASSERT_EQ(Device({"ticker", "feed", "a", "U", "Y"}).exit, 0);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"None"), 0u);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"Speed"), 100u) << "options not given go back to their defaults";
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"Red"), 0u);
  // --other is accepted only for ticker b, and its text is stored as given.
  ASSERT_EQ(Device({"ticker", "feed", "b", "T", "X", "--other", "9:00"}).exit, 0);
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kTickerB, u"Other"), u"9:00");
}

// Publish writes under the HKCU ticker settings key and keeps values an earlier publish set: Title
// and Channel from the first call stay beside Description from the second, DateTime never given
// stays absent, and Id counts the two publishes up to 2.
TEST_F(StocksTickerCommandTest, TickerPublishWritesTheGivenValuesThenCountsTheId) {
  const char16_t* const settings = Velora::Operators::Names::kTickerSettingsKey;
  ASSERT_EQ(Device({"ticker", "publish", "--title", "A", "--channel", "C"}).exit, 0);
  ASSERT_EQ(Device({"ticker", "publish", "--description", "D"}).exit, 0);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, settings, u"Title"), u"A") << "kept when not given";
  EXPECT_EQ(Text(HKEY_CURRENT_USER, settings, u"Description"), u"D");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, settings, u"Channel"), u"C");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, settings, u"DateTime"), u"<none>");
  EXPECT_EQ(Number(HKEY_CURRENT_USER, settings, u"Id"), 2u);
}

TEST_F(StocksTickerCommandTest, WrongWordsAreRefusedAndChangeNothing) {
  // A known state is written first, so the checks after the loop can tell that no refused command
  // changed it.
  ASSERT_EQ(Device({"ticker", "feed", "a", "Kept", "K", "--speed", "7"}).exit, 0);
  // Each is refused for one reason: a missing or unknown word, a feed other than a or b, a feed
  // without its text, --other on ticker a, --speed on ticker b, a speed that is not a number,
  // --image without a path, or --id, which publish does not take.
  const std::vector<std::vector<std::string>> misuse = {
      {"stocks"},
      {"stocks", "answer"},
      {"stocks", "answer", "bonds", "x"},
      {"stocks", "answer", "market"},
      {"stocks", "show", "x"},
      {"ticker"},
      {"ticker", "feed", "c", "T", "X"},
      {"ticker", "feed", "a", "T"},
      {"ticker", "feed", "a", "T", "X", "--other", "o"},
      {"ticker", "feed", "b", "T", "X", "--speed", "5"},
      {"ticker", "feed", "a", "T", "X", "--speed", "fast"},
      {"ticker", "feed", "a", "T", "X", "--image"},
      {"ticker", "publish", "--id", "3"},
  };
  for (const auto& words : misuse) {
    // The word count and the last word identify which misuse was not refused.
    EXPECT_EQ(Device(words).exit, 2) << words.size() << " " << words.back();
  }
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kTickerA, u"Title"), u"Kept");
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kTickerA, u"Speed"), 7u);
}

}  // namespace
