// A fake quote library: answers the lists the device's settings hold (HKLM
// "Software\Velora\Device\Companions\Stocks": the texts "Market" and
// "Personal", empty unless set; "MarketNull" or "PersonalNull" non-zero makes
// that list's answer null; "InitFails" non-zero makes "StockData_Init"
// answer 0; while "Hold" is non-zero, "StockData_Init" does not return, for
// at most 30 s) and writes each call to the journal as "companion stocks init"
// and "companion stocks get KIND".
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>

#include "operators/stocks/stock_abi.h"
#include "tools/fakes/companions/companion_device.h"

namespace {

constexpr char16_t kSettings[] = u"Stocks";

}  // namespace

COMPANION_EXPORT int StockData_Init() {
  velora::fakes::JournalCall(u"stocks", u"init");
  // A library that is slow to answer, for as long as the device says.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (velora::fakes::SettingNumber(kSettings, u"Hold", 0) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return velora::fakes::SettingNumber(kSettings, u"InitFails", 0) != 0 ? 0 : 1;
}

COMPANION_EXPORT const char16_t* StockData_GetStockData(int32_t kind) {
  velora::fakes::JournalCall(u"stocks", u"get", velora::fakes::DecimalText(kind));
  const bool personal = kind == 1;
  if (velora::fakes::SettingNumber(kSettings, personal ? u"PersonalNull" : u"MarketNull", 0) != 0) return nullptr;
  // Each list's text stays valid until that list is asked for again.
  static std::array<std::u16string, 2> answers;
  std::u16string& answer = answers[personal ? 1 : 0];
  answer = velora::fakes::SettingText(kSettings, personal ? u"Personal" : u"Market");
  return answer.c_str();
}

static_assert(std::is_same_v<decltype(&StockData_Init), StockDataInitFunction>);
static_assert(std::is_same_v<decltype(&StockData_GetStockData), StockDataGetFunction>);
