// The quote library's side of a fetch: binding the library through the
// companion loader and asking it for both lists. Runs on the fetch thread and
// touches nothing of the service, only plain data.
#pragma once

#include <vector>

#include "operators/stocks/stock_records.h"

namespace Velora::Services::KSTL_deep {

struct StockKind {
  enum Value : int32_t { Market = 0, Personal = 1 };
};

struct ListAnswer {
  bool succeeded = false;  // "StockData_Init" was ready and the text not null
  std::vector<StockQuote> quotes;
};

struct FetchAnswer {
  bool bound = false;  // both exports found; nothing else is set without them
  ListAnswer personal;
  ListAnswer market;
};

// Any thread: the personal list, then the market list, each after its own
// "StockData_Init".
FetchAnswer FetchFromLibrary();

}  // namespace Velora::Services::KSTL_deep
