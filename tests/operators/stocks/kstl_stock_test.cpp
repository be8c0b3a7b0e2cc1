// The stock service on its own device with the fake quote library: what a
// fetch changes (lists, stored lists, "KSTLStockKey") for each way it can
// end, the first start, the cycle's period and the minutes since a fetch on
// a faked clock.
#include "operators/stocks/kstl_stock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "operators/names.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "services/common/shell_view.h"
#include "tests/operators/companion_fixture.h"
#include "tests/operators/stocks/stock_quote_printer.h"
#include "tests/support/message_pump.h"

namespace {

using Velora::Operators::Names::kStockDataKey;
using Velora::Services::ShellView;
using Velora::Services::KSTL_deep::DecodeStockRecords;
using Velora::Services::KSTL_deep::DefaultStockQuotes;
using Velora::Services::KSTL_deep::EncodeStockRecords;
using Velora::Services::KSTL_deep::KSTLStock;
using Velora::Services::KSTL_deep::StockQuote;

// Key of the fake quote library: Answer writes each list's answer text here, and the Hold setting
// keeps the library from answering.
constexpr char16_t kFake[] = u"Software\\Velora\\Device\\Companions\\Stocks";
// Product key where a fetch that reached the library writes KSTLStockKey; StockKeyWritten checks
// only that the value exists.
constexpr char16_t kProductKey[] = u"Software\\Zeq\\Velora";
// Kinds passed to GetStockInfo: 1 selects the personal list and any other kind selects the market
// list.
constexpr int kMarket = 0;
constexpr int kPersonal = 1;

// Matches the answer text "M1,10,+1,9|M2,20,-1,21|": each '|'-ended record gives the name,
// PriceNow, PriceFlu and PriceYes in that order, as Shown reads them.
const std::vector<StockQuote> kMarketQuotes = {{u"M1", u"10", u"+1", u"9"}, {u"M2", u"20", u"-1", u"21"}};
const std::vector<StockQuote> kPersonalQuotes = {{u"P1", u"5", u"0", u"5"}};
// Differs from both the defaults and the answers, so the gate tests can tell a list left as stored
// from one replaced by a fetch.
const std::vector<StockQuote> kStoredMarket = {{u"S", u"1.0", u"0.1", u"0.9"}};

class StockServiceTest : public velora::testing::CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    // The service gets view_ as it stands at each call, so Arrange can hide the window or move to
    // another page before Start.
    Velora::Services::SetShellViewSource([this] { return view_; });
  }
  void TearDown() override {
    // stock_ is destroyed first, while the view source and the companion fixture are still in
    // place; the teardown tests show that destroying it may wait for a running fetch.
    stock_.reset();
    Velora::Services::SetShellViewSource(nullptr);
    CompanionTest::TearDown();
  }

  // Each construction reads the stored lists, Init and Time afresh; tests reset stock_ and call
  // Start again to model a restart.
  void Start() { stock_ = std::make_unique<KSTLStock>(); }
  // Asks for a fetch and waits until its result is in.
  void Fetch() {
    stock_->FetchStockInfo();
    // The assertion fails the test if pumping gives up before IsFetching turns false.
    ASSERT_TRUE(velora::testing::PumpUntil([this] { return !stock_->IsFetching(); }));
  }
  static void Answer(const char16_t* list, const char16_t* text) { SetText(kFake, list, text); }
  static void SetSetting(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kStockDataKey, name, value), S_OK);
  }
  // Writes the encoded records as a REG_BINARY value, creating kStockDataKey if needed, to model
  // lists left behind by an earlier run.
  static void Store(const char16_t* name, const std::vector<StockQuote>& quotes) {
    const std::vector<uint8_t> bytes = EncodeStockRecords(quotes);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kStockDataKey, 0, nullptr, 0, 0, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Returns an empty list when the key or value is missing; up to 4096 bytes are read, and the
  // buffer is cut to the size returned before decoding.
  static std::vector<StockQuote> Stored(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kStockDataKey, 0, 0, &key) != ERROR_SUCCESS) return {};
    std::vector<uint8_t> bytes(4096);
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    const LONG read = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return {};
    bytes.resize(size);
    return DecodeStockRecords(bytes);
  }
  static bool StockKeyWritten() {
    DWORD value = 0;
    return RegistryGetDWORD(HKEY_CURRENT_USER, kProductKey, u"KSTLStockKey", &value) == S_OK;
  }
  std::vector<StockQuote> Shown(int kind) const {
    std::vector<StockQuote> quotes;
    // Walks indexes from 0 until GetStockInfo returns null, so the result holds every record of
    // that kind in order.
    for (int index = 0; const auto record = stock_->GetStockInfo(kind, index); ++index) {
      quotes.push_back({std::u16string(record->GetName().view()),
                        std::u16string(record->GetPriceNow().view()),
                        std::u16string(record->GetPriceFlu().view()),
                        std::u16string(record->GetPriceYes().view())});
    }
    return quotes;
  }
  // Each journal entry is one call into the fake library, so a count of 0 means the fetch never
  // reached it.
  static size_t LibraryCalls() { return Journal("companion stocks").size(); }

  // Visible and on Stock.page, the state in which a fetch goes ahead; the window_hidden and
  // another_page cases each change one of these.
  ShellView view_{true, zentrix::URL(u"Velora://Stock.page")};
  std::unique_ptr<KSTLStock> stock_;
  // Captures debug output so each gate case can look for the line its fetch writes.
  ce::DebugOutputCapture debug_{true};
};

// Without Init the defaults go to both lists, shown and stored, and Init becomes 1; indexes 0 to 5
// exist while 6 and -1 give null, so each list holds six records; -1 minutes means no fetch has
// run yet.
TEST_F(StockServiceTest, AFirstStartWithoutTheKeyStoresSixDefaultsForEachList) {
  Start();
  const std::vector<StockQuote> defaults = DefaultStockQuotes();
  EXPECT_EQ(Shown(kMarket), defaults);
  EXPECT_EQ(Shown(kPersonal), defaults);
  EXPECT_EQ(Stored(u"MarketData"), defaults);
  EXPECT_EQ(Stored(u"PersonalData"), defaults);
  DWORD init = 0;
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kStockDataKey, u"Init", &init), S_OK);
  EXPECT_EQ(init, 1u);
  ASSERT_NE(stock_->GetStockInfo(kMarket, 5), nullptr);
  EXPECT_EQ(stock_->GetStockInfo(kMarket, 6), nullptr);
  EXPECT_EQ(stock_->GetStockInfo(kMarket, -1), nullptr);
  EXPECT_EQ(stock_->GetMinutesAfterFetched(), -1);
}

TEST_F(StockServiceTest, KindOneIsThePersonalListAndEveryOtherKindTheMarketList) {
  Store(u"MarketData", kStoredMarket);
  Store(u"PersonalData", kPersonalQuotes);
  // Init 1 keeps the defaults from replacing the stored lists: market S and personal P1.
  SetSetting(u"Init", 1);
  Start();
  const struct {
    int kind;
    std::u16string name;
  } cases[] = {{1, u"P1"}, {0, u"S"}, {2, u"S"}, {-1, u"S"}};
  // Kind 1 gives P1, while kinds 0, 2 and -1 all give S.
  for (const auto& [kind, name] : cases) {
    ASSERT_NE(stock_->GetStockInfo(kind, 0), nullptr) << kind;
    EXPECT_EQ(stock_->GetStockInfo(kind, 0)->GetName().view(), name) << kind;
  }
}

// How a fetch ends, and what it leaves: the device starts with a stored
// market list of its own and the default personal list.
enum class Gate { Fetched, WindowHidden, AnotherPage, LibraryMissing, InitFails, NullTexts, EmptyAnswers };

// Expected outcome of one gate: whether the library was called, both lists as shown and stored
// afterwards, whether KSTLStockKey exists, the minutes since a fetch, and one debug line.
struct GateCase {
  const char* what;
  Gate gate;
  bool libraryAsked;
  std::vector<StockQuote> market;
  std::vector<StockQuote> personal;
  bool keyWritten;
  int minutes;
  std::u16string line;  // a debug line the fetch writes
};

// Names each case in gtest's messages by its what text.
void PrintTo(const GateCase& c, std::ostream* out) { *out << c.what; }

class StockGateTest : public StockServiceTest, public ::testing::WithParamInterface<GateCase> {
 protected:
  // Every gate except LibraryMissing installs the fake library; the switch then spoils a single
  // condition, either the view or one of the fake's DeviceTool answers.
  void Arrange(Gate gate) {
    if (gate != Gate::LibraryMissing) AddCompanion("stocks");
    switch (gate) {
      case Gate::WindowHidden: view_.visible = false; break;
      case Gate::AnotherPage: view_.currentPage = zentrix::URL(u"Velora://Stock.page?list=1"); break;
      case Gate::InitFails: DeviceTool({"stocks", "answer", "--init-fail"}); break;
      case Gate::NullTexts:
        DeviceTool({"stocks", "answer", "market", "--null"});
        DeviceTool({"stocks", "answer", "personal", "--null"});
        break;
      case Gate::EmptyAnswers:
        DeviceTool({"stocks", "answer", "market", "no bar"});
        DeviceTool({"stocks", "answer", "personal", ""});
        break;
      case Gate::Fetched:
      case Gate::LibraryMissing: break;
    }
  }
};

TEST_P(StockGateTest, AFetchChangesOnlyWhatItReached) {
  // Starting state for every gate: stored market kStoredMarket, stored personal the defaults, Init
  // 1, and answers for both lists that differ from both of these.
  Store(u"MarketData", kStoredMarket);
  Store(u"PersonalData", DefaultStockQuotes());
  SetSetting(u"Init", 1);
  Answer(u"Market", u"M1,10,+1,9|M2,20,-1,21|");
  Answer(u"Personal", u"P1,5,0,5|");
  Arrange(GetParam().gate);
  Start();
  Fetch();
  // Each list is checked as shown and as stored together, so a fetch cannot change one without the
  // other.
  EXPECT_EQ(LibraryCalls() > 0, GetParam().libraryAsked);
  EXPECT_EQ(Shown(kMarket), GetParam().market);
  EXPECT_EQ(Stored(u"MarketData"), GetParam().market);
  EXPECT_EQ(Shown(kPersonal), GetParam().personal);
  EXPECT_EQ(Stored(u"PersonalData"), GetParam().personal);
  EXPECT_EQ(StockKeyWritten(), GetParam().keyWritten);
  EXPECT_EQ(stock_->GetMinutesAfterFetched(), GetParam().minutes);
  EXPECT_NE(debug_.Text().find(GetParam().line), std::u16string::npos) << ce::Utf16ToUtf8(debug_.Text());
}

// Only fetched replaces the lists; hidden window, another page and a missing library stop before
// reaching the library and write no key; init_fails and null_texts reach it and write the key but
// keep the lists, at -1 minutes; empty_answers keeps the lists yet reads 0 minutes.
INSTANTIATE_TEST_SUITE_P(
    Gates, StockGateTest,
    ::testing::Values(GateCase{"fetched",
                               Gate::Fetched,
                               true,
                               kMarketQuotes,
                               kPersonalQuotes,
                               true,
                               0,
                               u">>[KSTLStock]::DoBackgroundFetchStockInfo() - End\r\n"},
                      GateCase{"window_hidden",
                               Gate::WindowHidden,
                               false,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               false,
                               -1,
                               u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Velora not under execute\r\n"},
                      GateCase{"another_page",
                               Gate::AnotherPage,
                               false,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               false,
                               -1,
                               u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Stock page is not the current ibe\r\n"},
                      GateCase{"library_missing",
                               Gate::LibraryMissing,
                               false,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               false,
                               -1,
                               u">>[KSTLStock]::FetchStockInfo() - (0)Time out fetch : 0\r\n"},
                      GateCase{"init_fails",
                               Gate::InitFails,
                               true,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               true,
                               -1,
                               u">>[KSTLStock]::FetchStockInfoFromEngine() - Start\r\n"},
                      GateCase{"null_texts",
                               Gate::NullTexts,
                               true,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               true,
                               -1,
                               u">>[KSTLStock]::FetchStockInfoFromEngine() - End\r\n"},
                      GateCase{"empty_answers",
                               Gate::EmptyAnswers,
                               true,
                               kStoredMarket,
                               DefaultStockQuotes(),
                               true,
                               0,
                               u">>[KSTLStock]::StoreStockDataInRegistry() - Start\r\n"}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.what); });

TEST_F(StockServiceTest, ASecondRequestWhileAFetchRunsStartsNothing) {
  AddCompanion("stocks");
  Answer(u"Market", u"M1,10,+1,9|");
  Start();
  stock_->FetchStockInfo();
  stock_->FetchStockInfo();
  ASSERT_TRUE(velora::testing::PumpUntil([this] { return !stock_->IsFetching(); }));
  // One fetch runs: init and get 1 for the personal list, then init and get 0 for the market list;
  // the second FetchStockInfo adds no entries.
  EXPECT_EQ(Journal("companion stocks"),
            (std::vector<std::string>{
                "companion stocks init", "companion stocks get 1", "companion stocks init", "companion stocks get 0"}));
}

TEST_F(StockServiceTest, ARecordTakenBeforeARefetchKeepsItsTexts) {
  AddCompanion("stocks");
  Answer(u"Market", u"Old,1,2,3|");
  Start();
  Fetch();
  // held comes from the first service, which is destroyed before the second service fetches New;
  // held must still read Old and 3.
  const KSTLStock::Record held = stock_->GetStockInfo(kMarket, 0);
  ASSERT_NE(held, nullptr);
  Answer(u"Market", u"New,4,5,6|");
  stock_.reset();
  Start();
  Fetch();
  EXPECT_EQ(stock_->GetStockInfo(kMarket, 0)->GetName().view(), u"New");
  EXPECT_EQ(held->GetName().view(), u"Old");
  EXPECT_EQ(held->GetPriceYes().view(), u"3");
}

TEST_F(StockServiceTest, FetchedQuotesAreThereAtTheNextStart) {
  AddCompanion("stocks");
  Answer(u"Market", u"M1,10,+1,9|M2,20,-1,21|");
  Answer(u"Personal", u"P1,5,0,5|");
  Start();
  Fetch();
  stock_.reset();
  // The second service is built only from what the first fetch stored, with no fetch of its own.
  Start();
  EXPECT_EQ(Shown(kMarket), kMarketQuotes);
  EXPECT_EQ(Shown(kPersonal), kPersonalQuotes);
}

TEST_F(StockServiceTest, TheCyclePeriodComesFromTime) {
  const struct {
    std::optional<DWORD> stored;
    int32_t period;
  } cases[] = {{std::nullopt, 60}, {0, 60}, {10, 10}, {32767, 32767}, {32768, 32767}, {0xFFFFFFFF, 32767}};
  for (const auto& [stored, period] : cases) {
    // Removes the previous round's Time, so an absent case really is absent.
    RegDeleteKeyW(HKEY_CURRENT_USER, kStockDataKey);
    if (stored) SetSetting(u"Time", *stored);
    Start();
    EXPECT_EQ(stock_->GetCyclePeriod(), period) << stored.value_or(0);
    stock_.reset();
  }
}

TEST_F(StockServiceTest, ATeardownWaitsBoundedAndDropsALateResultUnstored) {
  AddCompanion("stocks");
  Answer(u"Market", u"Late,1,2,3|");
  Answer(u"Personal", u"Late,1,2,3|");
  SetNumber(kFake, u"Hold", 1);
  // A wait of 0 ms: with Hold set the library does not answer, so the reset below cannot wait for
  // it.
  stock_ = std::make_unique<KSTLStock>(std::chrono::milliseconds(0));
  stock_->FetchStockInfo();
  ASSERT_TRUE(stock_->IsFetching());
  stock_.reset();  // the library has not answered: the wait ends at once
  // Releasing Hold lets the late result arrive after its service is gone; the stored lists stay
  // the first-start defaults and no key is written.
  SetNumber(kFake, u"Hold", 0);
  Pump(1);  // the late result's post, the only one left
  EXPECT_EQ(Stored(u"MarketData"), DefaultStockQuotes());
  EXPECT_EQ(Stored(u"PersonalData"), DefaultStockQuotes());
  EXPECT_FALSE(StockKeyWritten());
}

TEST_F(StockServiceTest, ATeardownWaitsForAFetchThatAnswersInTime) {
  AddCompanion("stocks");
  Answer(u"Market", u"InTime,1,2,3|");
  Start();
  // With the default wait the reset waits for the answer, so the result is stored and KSTLStockKey
  // written even though its post never ran.
  stock_->FetchStockInfo();
  stock_.reset();  // before the result's post could run
  EXPECT_EQ(Stored(u"MarketData"), (std::vector<StockQuote>{{u"InTime", u"1", u"2", u"3"}}));
  EXPECT_TRUE(StockKeyWritten());
}

class StockClockTest : public StockServiceTest {
 protected:
  void SetUp() override {
    StockServiceTest::SetUp();
    // A cycle that never comes within the test: only the test asks for fetches.
    SetSetting(u"Time", 32767);
    AddCompanion("stocks");
    Answer(u"Market", u"M1,10,+1,9|");
  }
  // Replaces the clock the service reads for the minutes since a fetch; Advance takes
  // milliseconds, as 3 * 60'000 giving 3 minutes below shows.
  ce::FakeClock clock_{1000, 133'000'000'000'000'000};
};

TEST_F(StockClockTest, ARequestWithinAMinuteOfAFetchStartsNoOther) {
  Start();
  Fetch();
  const size_t calls = LibraryCalls();
  const struct {
    DWORD advance;
    int minutes;
    bool fetches;
  } steps[] = {{59'999, 0, false}, {60'001, 2, true}, {0, 0, false}};
  for (const auto& [advance, minutes, fetches] : steps) {
    const size_t before = LibraryCalls();
    clock_.Advance(advance);
    EXPECT_EQ(stock_->GetMinutesAfterFetched(), minutes) << advance;
    // Fetch is called even when no fetch should start; its wait passes as soon as nothing is
    // running.
    Fetch();
    EXPECT_EQ(LibraryCalls() > before, fetches) << advance;
  }
  EXPECT_GT(LibraryCalls(), calls);
}

TEST_F(StockClockTest, AClockSetBackNeitherBlocksFetchesNorGivesNegativeMinutes) {
  Start();
  Fetch();
  clock_.SetSystemTime(133'000'000'000'000'000 - 36'000'000'000);  // an hour back
  // Minutes are measured from the set-back time: an hour back reads 0 rather than a negative
  // number, and 3 minutes later it reads 3.
  EXPECT_EQ(stock_->GetMinutesAfterFetched(), 0);
  clock_.Advance(3 * 60'000);
  EXPECT_EQ(stock_->GetMinutesAfterFetched(), 3);
  const size_t before = LibraryCalls();
  // Three minutes past the set-back time, a fetch goes ahead; the earlier fetch time, which now
  // lies in the future, does not block it.
  Fetch();
  EXPECT_GT(LibraryCalls(), before);
}

}  // namespace
