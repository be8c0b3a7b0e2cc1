// `stocks`: what the fake quote library answers, and the lists the shell
// stored from its last fetch.
#include <span>

#include "operators/names.h"
#include "operators/stocks/stock_records.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

namespace stocks = Velora::Services::KSTL_deep;

// This key under HKEY_LOCAL_MACHINE holds the settings the fake quote library reads. Answer writes
// them.
constexpr char16_t kFakeSettings[] = u"Software\\Velora\\Device\\Companions\\Stocks";

int Answer(const std::vector<std::string>& args, std::ostream& err) {
  // The only writer of InitFails here sets it to 1; nothing in this command sets it back.
  if (args.size() == 2 && args[1] == "--init-fail") {
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kFakeSettings, u"InitFails", 1);
    return hr == S_OK ? kExitOk : Fail(err, "cannot write the library's settings" + StoreResultReason(hr));
  }
  if (args.size() != 3 || (args[1] != "market" && args[1] != "personal")) return UsageError(err, "stocks");
  const bool personal = args[1] == "personal";
  // "--null" as TEXT sets the list's Null flag to 1. Any other text sets the flag to 0 and is
  // stored as that list's answer.
  const bool null = args[2] == "--null";
  HRESULT hr =
      RegistrySetDWORD(HKEY_LOCAL_MACHINE, kFakeSettings, personal ? u"PersonalNull" : u"MarketNull", null ? 1 : 0);
  // The text is stored only after the flag write succeeds. With --null, the list's earlier text is
  // left in place.
  if (hr == S_OK && !null) {
    hr = RegistrySetString(
        HKEY_LOCAL_MACHINE, kFakeSettings, personal ? u"Personal" : u"Market", ce::Utf8ToUtf16(args[2]).c_str());
  }
  return hr == S_OK ? kExitOk : Fail(err, "cannot write the library's settings" + StoreResultReason(hr));
}

void ShowList(std::ostream& out, const char* kind, const char16_t* valueName) {
  HKEY key = nullptr;
  // If the stock data key is missing or cannot be opened, this list prints nothing.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Velora::Operators::Names::kStockDataKey, 0, 0, &key) != ERROR_SUCCESS) return;
  DWORD type = 0;
  DWORD size = 0;
  std::vector<uint8_t> bytes;
  // The first query only learns the size. A value that is not REG_BINARY is skipped, which leaves
  // bytes empty.
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    bytes.resize(size);
    if (RegQueryValueExW(key, valueName, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) bytes.clear();
    // A failed second read empties the buffer. Otherwise the buffer is trimmed to the size that
    // read reported.
    bytes.resize(std::min<size_t>(bytes.size(), size));
  }
  RegCloseKey(key);
  const std::vector<stocks::StockQuote> quotes = stocks::DecodeStockRecords(bytes);
  for (size_t index = 0; index < quotes.size(); ++index) {
    const stocks::StockQuote& quote = quotes[index];
    // Each record prints as kind and index, then the four fields separated by tabs. Indices
    // restart at 0 for each list.
    out << kind << "\t" << index;
    for (const std::u16string* field : {&quote.name, &quote.now, &quote.change, &quote.yesterday}) {
      out << "\t" << ce::Utf16ToUtf8(ce::EscapedOnOneLine(*field));
    }
    out << "\n";
  }
}

int RunStocks(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The whole argument list is passed on, so Answer finds its list name or option at args[1].
  if (!args.empty() && args[0] == "answer") return Answer(args, err);
  if (args.size() != 1 || args[0] != "show") return UsageError(err, "stocks");
  // The market list is always printed before the personal one.
  ShowList(out, "market", u"MarketData");
  ShowList(out, "personal", u"PersonalData");
  return kExitOk;
}

}  // namespace

const Command kStocksCommand{
    "stocks",
    "stocks answer market|personal TEXT\tthe fake quote library answers TEXT for that list\n"
    "\t(records NAME,NOW,CHANGE,YESTERDAY each ended by |)\n"
    "stocks answer market|personal --null\tit answers no text for that list\n"
    "stocks answer --init-fail\tits StockData_Init answers 0\n"
    "stocks show\tKIND<TAB>INDEX<TAB>NAME<TAB>NOW<TAB>CHANGE<TAB>YESTERDAY per stored record\n",
    RunStocks};

}  // namespace velora::device
