// Quotes in test messages as their four texts.
#pragma once

#include <ostream>

#include "operators/stocks/stock_records.h"
#include "platform/ce/text.h"

namespace Velora::Services::KSTL_deep {

inline void PrintTo(const StockQuote& quote, std::ostream* out) {
  *out << "{" << ce::Utf16ToUtf8(quote.name) << "," << ce::Utf16ToUtf8(quote.now) << ","
       << ce::Utf16ToUtf8(quote.change) << "," << ce::Utf16ToUtf8(quote.yesterday) << "}";
}

}  // namespace Velora::Services::KSTL_deep
