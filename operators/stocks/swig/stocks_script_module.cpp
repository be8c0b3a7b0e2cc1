/*
 * Registers the Lua module "KSTL_deep_svc": StockInfo's four getters, and KSTLStock's
 * GetStockInfo, FetchStockInfo and GetMinutesAfterFetched with the static Instance. It also adds
 * the two list kinds as integers and the out-param bool declarations. The module is built once and
 * opened into each Lua state that loads it.
 */
#include "operators/stocks/swig/stocks_script_module.h"

#include "foundation/lua/lua_values.h"
#include "operators/stocks/kstl_stock.h"
#include "services/common/out_param_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::Services::KSTL_deep::KSTLStock;
using Velora::Services::KSTL_deep::StockInfo;
using Velora::Services::KSTL_deep::StockKind;

// The quote as a script object of its own: a later fetch replaces the
// service's records, and the script's copy keeps its texts.
int GetStockInfo(lua_State* L) {
  // The service must be argument 1, and the kind and the index, arguments 2 and 3, must be
  // numbers.
  KSTLStock* stock = velora::swig::ToObject<KSTLStock>(L, 1);
  if (stock == nullptr) velora::swig::InvalidArgument(L, 1);
  for (const int index : {2, 3}) {
    if (!velora::swig::IsNumber(L, index)) velora::swig::InvalidArgument(L, index);
  }
  // An unknown kind reads the market list; an index outside the list gives nil.
  const KSTLStock::Record record = stock->GetStockInfo(zentrix::ToInt32(L, 2), zentrix::ToInt32(L, 3));
  if (!record) {
    lua_pushnil(L);
    return 1;
  }
  velora::swig::PushOwned(L, new StockInfo(*record));
  return 1;
}

velora::swig::Module& StocksModule() {
  // A lambda builds the module on the first call, and the same module is returned afterwards.
  static velora::swig::Module module = [] {
    velora::swig::Module m("KSTL_deep_svc");
    m.Class<StockInfo>("StockInfo", "Velora::Services::KSTL_deep::StockInfo")
        .Method<&StockInfo::GetName>("GetName")
        .Method<&StockInfo::GetPriceNow>("GetPriceNow")
        .Method<&StockInfo::GetPriceFlu>("GetPriceFlu")
        .Method<&StockInfo::GetPriceYes>("GetPriceYes");
    m.Class<KSTLStock>("KSTLStock", "Velora::Services::KSTL_deep::KSTLStock")
        .Method("GetStockInfo", GetStockInfo)
        .Method<&KSTLStock::FetchStockInfo>("FetchStockInfo")
        .Method<&KSTLStock::GetMinutesAfterFetched>("GetMinutesAfterFetched")
        .Static<&KSTLStock::Instance>("Instance");
    // Scripts pass these values, 0 and 1, as GetStockInfo's kind.
    m.Integer("KSTLStock_MARKET", StockKind::Market);
    m.Integer("KSTLStock_PERSONAL", StockKind::Personal);
    DeclareOutParamBool(m);
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_KSTL_deep_svc(lua_State* L) { return StocksModule().Open(L); }
