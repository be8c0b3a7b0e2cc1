/*
 * Counts the phone's mail accounts by walking the messaging store table, skipping the SMS and
 * ActiveSync stores, and collects their names as it goes. ReadMailAccounts brings up COM, the
 * messaging layer, a logon and the store table in that order, hands the table to Count, and tears
 * them down in reverse.
 */
#include "application/shell_service/mail_accounts.h"

#include <memory>

#include "platform/ce/kernel/com.h"
#include "platform/mapi/mapi.h"

namespace Velora::Services {
namespace {

constexpr size_t kLongestName = 129;
constexpr size_t kNamesRoom = 512;

bool IsAccount(const std::u16string& name) { return name != u"SMS" && name != u"ActiveSync"; }

void Count(MapiStoresTable& table, MailAccounts& accounts) {
  mapi::MessageStoreRow row;
  while (table.QueryRow(row) == S_OK) {
    const std::u16string name = row.displayName.substr(0, kLongestName);
    if (!IsAccount(name)) continue;
    // Keeps the joined text within 511 units: with 500 units held, an 11-unit name gives 500+11+1
    // = 512, so it is left out of names but still counted below.
    if (accounts.names.size() + name.size() + 1 < kNamesRoom) {
      if (!accounts.names.empty()) accounts.names += u',';
      accounts.names += name;
    }
    ++accounts.count;
  }
}

}  // namespace

MailAccounts ReadMailAccounts() {
  MailAccounts accounts;
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return accounts;
  if (SUCCEEDED(MAPIInitialize())) {
    std::unique_ptr<MapiSession> session;
    if (SUCCEEDED(MAPILogonEx(session))) {
      std::unique_ptr<MapiStoresTable> table;
      if (SUCCEEDED(session->GetMsgStoresTable(table))) Count(*table, accounts);
      table.reset();
      session->Logoff();
    }
    MAPIUninitialize();
  }
  CoUninitialize();
  return accounts;
}

}  // namespace Velora::Services
