/*
 * Implements the stock service: a UI-thread singleton that keeps a market and a personal list of
 * quote records. The lists are loaded from registry values at construction, refreshed from the
 * quote library on a background thread, and stored back. A fetch starts from the timer cycle or
 * from FetchStockInfo and must pass the view gates in DoBackgroundFetchStockInfo. It then claims
 * m_running with one compare-exchange, and its thread signals a FetchDone and posts the answer to
 * the dispatcher under m_ownerId. ApplyFetch runs that answer on the UI thread, and the destructor
 * waits a bounded time for a running fetch before emptying m_self so later posts do nothing.
 */
#include "operators/stocks/kstl_stock.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "operators/names.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "services/common/shell_view.h"

namespace Velora::Services::KSTL_deep {

// The service and the fetch thread each hold this through a shared_ptr, so the thread can still
// signal it after the service is gone. The destructor waits on it with a time limit instead of
// joining blindly.
struct KSTLStock::FetchDone {
  std::mutex mutex;  // guards answer
  std::condition_variable changed;
  std::optional<FetchAnswer> answer;  // set once the library has answered

  // The answer is stored under the lock and waiters are woken after the lock is released.
  void Signal(const FetchAnswer& result) {
    {
      std::lock_guard lock(mutex);
      answer = result;
    }
    changed.notify_all();
  }
  // The answer, when it comes within `wait`.
  std::optional<FetchAnswer> WaitFor(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex);
    // The predicate covers spurious wakeups and a Signal that came before the wait began; on
    // timeout the optional is still empty.
    changed.wait_for(lock, wait, [this] { return answer.has_value(); });
    return answer;
  }
};

namespace {

constexpr char16_t kProductKey[] = u"Software\\Zeq\\Velora";
constexpr char16_t kStockPage[] = u"Velora://Stock.page";
// The cycle period in seconds until "Time" is read; shifted left 16 into the timer's 16.16 form,
// 60 becomes 3932160.
constexpr int32_t kDefaultPeriod = 60;
// The timer holds its period as a 16.16 number.
constexpr uint32_t kLongestPeriod = 32767;
constexpr uint32_t kMillisecondsPerMinute = 60000;

// Any kind other than Personal names the market value.
const char16_t* ValueName(StockKind::Value kind) {
  return kind == StockKind::Personal ? u"PersonalData" : u"MarketData";
}

// Each quote gets a new shared StockInfo, so records already handed out are untouched when a list
// is replaced.
std::vector<KSTLStock::Record> Records(const std::vector<StockQuote>& quotes) {
  std::vector<KSTLStock::Record> records;
  records.reserve(quotes.size());
  for (const StockQuote& quote : quotes) records.push_back(std::make_shared<StockInfo>(quote));
  return records;
}

// The inverse of the StockInfo constructor, used to turn records back into plain quotes for
// storing.
StockQuote QuoteOf(const StockInfo& info) {
  return StockQuote{std::u16string(info.GetName().view()),
                    std::u16string(info.GetPriceNow().view()),
                    std::u16string(info.GetPriceFlu().view()),
                    std::u16string(info.GetPriceYes().view())};
}

bool WriteRecords(RegistryKey& key, StockKind::Value kind, const std::vector<StockQuote>& quotes) {
  const std::vector<uint8_t> bytes = EncodeStockRecords(quotes);
  return key.WriteBinary(ValueName(kind), BinaryRegistryData(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// A function-local static shared by Instance and DestroyInstance, created lazily and reset on
// demand.
std::unique_ptr<KSTLStock>& Singleton() {
  static std::unique_ptr<KSTLStock> instance;
  return instance;
}

}  // namespace

KSTLStock* KSTLStock::Instance() {
  VELORA_ASSERT(OnUiThread());
  // The first call creates the service with the default teardown wait; later calls return the same
  // pointer until DestroyInstance resets it.
  if (!Singleton()) Singleton() = std::make_unique<KSTLStock>();
  return Singleton().get();
}

void KSTLStock::DestroyInstance() {
  VELORA_ASSERT(OnUiThread());
  Singleton().reset();
}

KSTLStock::KSTLStock(std::chrono::milliseconds teardownWait)
    : m_teardownWait(teardownWait),
      m_ownerId(Dispatcher::Instance().NewOwnerId()),
      m_timer(std::make_unique<zentrix::timer>(kDefaultPeriod << 16)),
      m_key(std::make_unique<RegistryKey>(HKEY_CURRENT_USER, Velora::Operators::Names::kStockDataKey)),
      m_self(std::make_shared<KSTLStock*>(this)) {
  // The initial lists must exist before both lists are read, and the timer only starts after that,
  // so no cyclic fetch runs on unloaded lists.
  VELORA_ASSERT(OnUiThread());
  WriteInitialLists();
  FetchStockDataFromRegistry(StockKind::Market);
  FetchStockDataFromRegistry(StockKind::Personal);
  // A missing "Time" leaves 0. Larger values are clamped so the shift fits in int32: 32767 << 16
  // is 2147418112, and 120 becomes 7864320.
  uint32_t period = 0;
  m_key->ReadDword(u"Time", period);
  // No period would make the cycle spin: the default stays.
  if (period != 0) m_timer->SetInterval(static_cast<int32_t>(std::min(period, kLongestPeriod) << 16));
  // The handler is connected before Start so the first tick finds it.
  m_timer->Connect(this, &KSTLStock::TimerProc_CyclicLoad);
  m_timer->Start();
  OutputDebugStringW(u">>[KSTLStock]::KSTLStock() - Construct finished\r\n");
}

// The key object writes a binary value only over one that exists: a device
// without the lists gets the key and a placeholder for each first, so that
// the stores that follow, now and after later starts, are never lost.
void KSTLStock::WriteInitialLists() {
  // A non-zero "Init" means an earlier start already wrote the lists, so the stored values are
  // kept.
  uint32_t initialised = 0;
  if (m_key->ReadDword(u"Init", initialised) && initialised != 0) return;
  HKEY key = nullptr;
  DWORD disposition = 0;
  // RegCreateKeyExW opens the key or creates it. "Init" is written only after the defaults, so a
  // first start that stops midway repeats the whole setup next time.
  if (RegCreateKeyExW(
          HKEY_CURRENT_USER, Velora::Operators::Names::kStockDataKey, 0, nullptr, 0, 0, nullptr, &key, &disposition) ==
      ERROR_SUCCESS) {
    const BYTE placeholder = 0;
    for (const char16_t* name : {u"PersonalData", u"MarketData"}) {
      RegSetValueExW(key, name, 0, REG_BINARY, &placeholder, 1);
    }
    RegCloseKey(key);
  }
  const std::vector<StockQuote> defaults = DefaultStockQuotes();
  WriteRecords(*m_key, StockKind::Personal, defaults);
  WriteRecords(*m_key, StockKind::Market, defaults);
  m_key->WriteDword(u"Init", 1);
}

KSTLStock::~KSTLStock() {
  VELORA_ASSERT(OnUiThread());
  // Only a started fetch thread is joinable; without one the destructor goes straight to emptying
  // the cell and storing.
  if (m_fetchThread.joinable()) {
    // An answer here means the thread has signalled and only its post remains, so the join returns
    // promptly.
    if (const std::optional<FetchAnswer> answer = m_fetchDone->WaitFor(m_teardownWait)) {
      m_fetchThread.join();
      // In time, but its post has not run yet: it is applied here, and the
      // post finds no service.
      if (m_running.load()) ApplyFetch(*answer);
    } else {
      // The library has not answered in time; whatever it answers later is
      // posted to an empty cell and dropped.
      m_fetchThread.detach();
    }
  }
  *m_self = nullptr;
  // The cell is emptied before cancelling, so a post that still runs finds null. TryInstance
  // covers a dispatcher that is already gone.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  // Both lists are stored even when no fetch ran; an empty personal list is written back as the
  // defaults.
  StoreStockDataInRegistry(StockKind::Market);
  StoreStockDataInRegistry(StockKind::Personal);
  m_market.clear();
  m_personal.clear();
  // The timer is stopped and disconnected before the members, m_timer among them, are destroyed.
  m_timer->Stop();
  m_timer->Disconnect(this, &KSTLStock::TimerProc_CyclicLoad);
  OutputDebugStringW(u">>[KSTLStock]::~KSTLStock() - Destruct finished\r\n");
}

// The shared record itself is returned; the script binding makes its own copy.
KSTLStock::Record KSTLStock::GetStockInfo(int32_t kind, int32_t index) const {
  const std::vector<Record>& list = kind == StockKind::Personal ? m_personal : m_market;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

// The unsigned subtraction gives the elapsed time across a tick wrap. Fetched at 4294960000 and
// read at 110000, it gives 117296 ms, which is 1 minute.
int32_t KSTLStock::GetMinutesAfterFetched() const {
  if (!m_fetched) return -1;
  // Unsigned: the tick count only goes forward, across its wrap too.
  return static_cast<int32_t>((GetTickCount() - m_fetchedTick) / kMillisecondsPerMinute);
}

// Shifting the 16.16 interval right by 16 drops the fraction: 3932160 gives 60.
int32_t KSTLStock::GetCyclePeriod() const { return m_timer->GetInterval() >> 16; }

void KSTLStock::FetchStockInfo() {
  VELORA_ASSERT(OnUiThread());
  OutputDebugStringW(u">>[KSTLStock]::FetchStockInfo() - Start\r\n");
  // Before any success this is 0 and the fetch goes ahead because m_fetched is false. Afterwards
  // only more than one whole minute starts a fetch: after 119 s the age reads 1 and nothing
  // happens, after 120 s it reads 2 and a fetch starts.
  const int32_t minutes = m_fetched ? GetMinutesAfterFetched() : 0;
  if (!m_fetched || minutes > 1) {
    NKDbgPrintfW(u">>[KSTLStock]::FetchStockInfo() - (%d)Time out fetch : %d\r\n", m_fetched ? 1 : 0, minutes);
    // This check only saves a call; DoBackgroundFetchStockInfo repeats it atomically.
    if (!m_running.load()) {
      OutputDebugStringW(u">>[KSTLStock]::FetchStockInfo() - Do fetch\r\n");
      DoBackgroundFetchStockInfo();
    }
  }
  OutputDebugStringW(u">>[KSTLStock]::FetchStockInfo() - End\r\n");
}

// Each tick tries a fetch regardless of the last one's age; the gates in
// DoBackgroundFetchStockInfo decide.
void KSTLStock::TimerProc_CyclicLoad(zentrix::timer*, LuaFunction) {
  OutputDebugStringW(u">>[KSTLStock]::TimerProc_CyclicLoad() - Start\r\n");
  DoBackgroundFetchStockInfo();
  OutputDebugStringW(u">>[KSTLStock]::TimerProc_CyclicLoad() - End\r\n");
}

void KSTLStock::DoBackgroundFetchStockInfo() {
  VELORA_ASSERT(OnUiThread());
  OutputDebugStringW(u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Start\r\n");
  // While the shell is hidden or shows another page, the method returns before touching m_running.
  ShellView view = CurrentShellView();
  if (!view.visible) {
    OutputDebugStringW(u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Velora not under execute\r\n");
    return;
  }
  if (!view.currentPage.Equals(zentrix::URL(kStockPage))) {
    OutputDebugStringW(u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Stock page is not the current ibe\r\n");
    return;
  }
  bool idle = false;
  // Sets m_running from false to true. If it was already true, the exchange fails and the fetch
  // already running owns the run.
  if (!m_running.compare_exchange_strong(idle, true)) {
    OutputDebugStringW(u">>[KSTLStock]::DoBackgroundFetchStockInfo() - Already fetching\r\n");
    return;
  }
  // The previous thread posted its result before this could start: joining
  // it waits at most for its last instructions.
  if (m_fetchThread.joinable()) m_fetchThread.join();
  try {
    // Each fetch gets a new FetchDone; the thread keeps its own shared copy of it.
    m_fetchDone = std::make_shared<FetchDone>();
    // The thread captures only a weak pointer to the cell, the FetchDone and the owner id, never
    // this, so it never touches the service directly.
    m_fetchThread = std::jthread([done = m_fetchDone, self = std::weak_ptr<KSTLStock*>(m_self), owner = m_ownerId] {
      const FetchAnswer answer = FetchFromLibrary();
      // The signal comes before the post, so a destructor waiting on FetchDone learns of the
      // answer even when the post can no longer reach the service.
      done->Signal(answer);
      Dispatcher::Post(owner, [self, answer] {
        const std::shared_ptr<KSTLStock*> cell = self.lock();
        // On the UI thread, an expired or emptied cell means the service was destroyed, and the
        // answer is dropped.
        if (cell && *cell != nullptr) (*cell)->ApplyFetch(answer);
      });
    });
  } catch (...) {
    // A fetch that never started leaves the next one free to start.
    m_running.store(false);
    throw;
  }
}

void KSTLStock::ApplyFetch(const FetchAnswer& answer) {
  VELORA_ASSERT(OnUiThread());
  // Without both exports nothing was asked: the lists stay as loaded and "KSTLStockKey" is not
  // touched.
  if (!answer.bound) {
    m_running.store(false);
    return;
  }
  // Only a successful market list counts for GetMinutesAfterFetched, even when it came back empty.
  if (answer.market.succeeded) {
    m_fetchedTick = GetTickCount();
    m_fetched = true;
  }
  // A failed or empty market answer reloads the stored list, so the page keeps the last stored
  // quotes.
  if (answer.market.succeeded && !answer.market.quotes.empty()) {
    m_market = Records(answer.market.quotes);
    StoreStockDataInRegistry(StockKind::Market);
  } else {
    FetchStockDataFromRegistry(StockKind::Market);
  }
  // A successful personal answer replaces the list even when it is empty. Zero quotes are stored
  // as the six defaults, and the reload then reads those six back.
  if (answer.personal.succeeded) {
    m_personal = Records(answer.personal.quotes);
    StoreStockDataInRegistry(StockKind::Personal);
    if (m_personal.empty()) FetchStockDataFromRegistry(StockKind::Personal);
  } else {
    FetchStockDataFromRegistry(StockKind::Personal);
  }
  // Last: a listener of the key finds the lists and the store complete.
  RegistrySetDWORD(HKEY_CURRENT_USER, kProductKey, u"KSTLStockKey", GetTickCount());
  // Cleared only after the lists, the stores and the key, so no new fetch can start in the middle
  // of an apply.
  m_running.store(false);
  OutputDebugStringW(u">>[KSTLStock]::DoBackgroundFetchStockInfo() - End\r\n");
}

void KSTLStock::FetchStockDataFromRegistry(StockKind::Value kind) {
  OutputDebugStringW(u">>[KSTLStock]::FetchStockDataFromRegistry() - Start\r\n");
  // The list is cleared first, so a missing value leaves it empty.
  std::vector<Record>& list = List(kind);
  list.clear();
  m_key->Open(1);
  BinaryRegistryData stored;
  if (m_key->ReadBinary(ValueName(kind), stored)) {
    // A value shorter than one 96-byte record decodes to no quotes, so the one-byte placeholder
    // gives an empty list.
    list = Records(DecodeStockRecords(std::span<const uint8_t>(stored.data, static_cast<size_t>(stored.length))));
  }
  OutputDebugStringW(u">>[KSTLStock]::FetchStockDataFromRegistry() - End\r\n");
}

void KSTLStock::StoreStockDataInRegistry(StockKind::Value kind) {
  OutputDebugStringW(u">>[KSTLStock]::StoreStockDataInRegistry() - Start\r\n");
  const std::vector<Record>& list = List(kind);
  if (list.empty()) {
    // An empty personal list goes back to the defaults; an empty market
    // list keeps the stored quotes.
    if (kind == StockKind::Personal) WriteRecords(*m_key, kind, DefaultStockQuotes());
    return;
  }
  std::vector<StockQuote> quotes;
  quotes.reserve(list.size());
  // Texts longer than 11 units are cut when they are encoded.
  for (const Record& record : list) quotes.push_back(QuoteOf(*record));
  WriteRecords(*m_key, kind, quotes);
  OutputDebugStringW(u">>[KSTLStock]::StoreStockDataInRegistry() - End\r\n");
}

}  // namespace Velora::Services::KSTL_deep
