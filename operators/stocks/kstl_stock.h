// KSTLStock: the stock page's two lists of quotes (market and personal, at
// most six each). The last lists are kept in the registry so that the page
// has something to show at once; new quotes come from the operator's quote
// library on a fetch thread, on a fixed cycle and on demand, but only while
// the window is visible and the stock page is current. Each fetch that
// reached the library is announced through "KSTLStockKey", which the
// machine-status service watches.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/dispatch/timer.h"
#include "foundation/io/registry_key.h"
#include "foundation/lua/lua_function.h"
#include "operators/stocks/stock_info.h"
#include "operators/stocks/stock_library.h"

namespace Velora::Services::KSTL_deep {

class KSTLStock {
 public:
  using Record = std::shared_ptr<StockInfo>;

  static constexpr std::chrono::milliseconds kDefaultTeardownWait = std::chrono::seconds(10);

  // The service of the scripts, made at the first call (UI thread).
  static KSTLStock* Instance();
  // Tears the scripts' service down; the program calls it before the
  // dispatcher goes, so that a fetch under way can still hand its result in.
  static void DestroyInstance();

  // UI thread, with a dispatcher registered. `teardownWait` bounds how long
  // the destructor waits for a fetch under way.
  explicit KSTLStock(std::chrono::milliseconds teardownWait = kDefaultTeardownWait);
  // Waits for a fetch under way (at most the teardown wait) and applies its
  // result (one that comes later is dropped unstored), then stores both
  // lists.
  ~KSTLStock();
  KSTLStock(const KSTLStock&) = delete;
  KSTLStock& operator=(const KSTLStock&) = delete;

  // Kind 1 is the personal list, any other the market list; null when the
  // index is not within the list.
  Record GetStockInfo(int32_t kind, int32_t index) const;
  // Starts a fetch unless a market fetch succeeded within the last minute
  // (or one is running).
  void FetchStockInfo();
  // Whole minutes since the last successful market fetch, on the tick count
  // (so a clock set back changes nothing); -1 before the first one.
  int32_t GetMinutesAfterFetched() const;

  // The cycle's period in seconds, as read from "Time" at construction.
  int32_t GetCyclePeriod() const;
  bool IsFetching() const { return m_running.load(); }

 private:
  // A fetch thread's one-shot report that its work is over.
  struct FetchDone;

  void TimerProc_CyclicLoad(zentrix::timer* timer, LuaFunction context);
  // The start of a fetch on the UI thread: the view gates, the running mark,
  // and the thread that asks the library.
  void DoBackgroundFetchStockInfo();
  // The fetch's result, on the UI thread: lists, stores, and "KSTLStockKey" last.
  void ApplyFetch(const FetchAnswer& answer);
  void FetchStockDataFromRegistry(StockKind::Value kind);
  void StoreStockDataInRegistry(StockKind::Value kind);
  std::vector<Record>& List(StockKind::Value kind) { return kind == StockKind::Personal ? m_personal : m_market; }
  void WriteInitialLists();

  const std::chrono::milliseconds m_teardownWait;
  const int32_t m_ownerId;
  bool m_fetched = false;      // a market fetch has succeeded
  uint32_t m_fetchedTick = 0;  // the tick count of that fetch
  // Set by the one compare-exchange that starts a fetch, cleared when its
  // result has been applied.
  std::atomic<bool> m_running{false};
  std::vector<Record> m_personal;
  std::vector<Record> m_market;
  std::unique_ptr<zentrix::timer> m_timer;
  std::unique_ptr<RegistryKey> m_key;
  // Posted results reach the service through this cell; the destructor
  // empties it, so that a late result finds no service.
  std::shared_ptr<KSTLStock*> m_self;
  std::shared_ptr<FetchDone> m_fetchDone;  // of the thread below
  std::jthread m_fetchThread;
};

}  // namespace Velora::Services::KSTL_deep
