/*
 * Binds the quote library's two exports through the companion loader and asks it for the personal
 * list, then the market list, turning each text into quotes. The binding object is created on
 * first use and kept for the rest of the process. Only plain data leaves here, for the fetch
 * thread to post.
 */
#include "operators/stocks/stock_library.h"

#include "operators/names.h"
#include "operators/stocks/stock_abi.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/companion_library.h"

namespace Velora::Services::KSTL_deep {
namespace {

struct StockLibrary {
  ce::CompanionLibrary library{Velora::Operators::Names::kStockLibrary};
  ce::CompanionExport<StockDataInitFunction> init{library, "StockData_Init"};
  ce::CompanionExport<StockDataGetFunction> getStockData{library, "StockData_GetStockData"};
};

StockLibrary& Library() {
  // Never destroyed: a fetch thread left running at exit may still call it.
  static StockLibrary* const library = new StockLibrary;
  return *library;
}

// Init is asked before each list. A zero answer, or a null or unbounded text, leaves succeeded
// false and no quotes.
ListAnswer FetchList(StockDataInitFunction init, StockDataGetFunction get, StockKind::Value kind) {
  OutputDebugStringW(u">>[KSTLStock]::FetchStockInfoFromEngine() - Start\r\n");
  ListAnswer answer;
  if (init() == 0) return answer;
  const auto text = BoundedLibraryText(get(kind));
  if (!text) {
    OutputDebugStringW(u">>[KSTLStock]::FetchStockInfoFromEngine() - End\r\n");
    return answer;
  }
  answer.quotes = ParseStockText(*text);
  answer.succeeded = true;
  return answer;
}

}  // namespace

FetchAnswer FetchFromLibrary() {
  FetchAnswer answer;
  const auto init = Library().init.Get();
  const auto get = Library().getStockData.Get();
  // If either export is missing, bound stays false and neither list is asked for.
  if (init == nullptr || get == nullptr) return answer;
  answer.bound = true;
  answer.personal = FetchList(init, get, StockKind::Personal);
  answer.market = FetchList(init, get, StockKind::Market);
  return answer;
}

}  // namespace Velora::Services::KSTL_deep
