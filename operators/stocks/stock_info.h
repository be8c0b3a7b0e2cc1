// StockInfo: one quote as scripts read it. The service makes a new record
// for every quote it loads and shares it with whoever holds it, so a record a
// script took before a fetch keeps its texts after the fetch replaced it.
#pragma once

#include "foundation/strings/bstring.h"
#include "operators/stocks/stock_records.h"

namespace Velora::Services::KSTL_deep {

class StockInfo {
 public:
  explicit StockInfo(const StockQuote& quote)
      : m_name(quote.name.c_str()),
        m_priceNow(quote.now.c_str()),
        m_priceFlu(quote.change.c_str()),
        m_priceYes(quote.yesterday.c_str()) {}

  Velora::string GetName() const { return m_name; }
  Velora::string GetPriceNow() const { return m_priceNow; }
  Velora::string GetPriceFlu() const { return m_priceFlu; }
  Velora::string GetPriceYes() const { return m_priceYes; }

 private:
  Velora::string m_name;
  Velora::string m_priceNow;
  Velora::string m_priceFlu;
  Velora::string m_priceYes;
};

}  // namespace Velora::Services::KSTL_deep
