/*
 * Implements the messaging entry points over messages.db: a per-process initialisation count, a
 * logon failure tests can inject, and sessions that list, open, compare and delete message stores.
 * Each store-table row gets an entry identifier made with the session's prefix, and StoreNamedBy
 * turns such an identifier back into a store by reading every store afresh. MAPIInitialize must
 * come before MAPILogonEx. OpenMsgStoreNamed walks the table to find a display name, then opens
 * that row's identifier.
 */
#include "platform/mapi/mapi.h"

#include <atomic>

#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/mapi/msg_store.h"

namespace {

// Counts MAPIInitialize calls not yet balanced; MAPIUninitialize never takes it below zero.
std::atomic<int> g_initialised{0};
// S_OK lets logons through; any failing HRESULT held here is what every MAPILogonEx answers.
std::atomic<HRESULT> g_logonFailure{S_OK};

// The store an entry identifier names, as messages.db holds it now.
HRESULT StoreNamedBy(const EntryId& id, mapi::MessageStoreRow* store) {
  const auto target = mapi::ReadEntryId(id);
  // An identifier that does not parse, or names a folder or message rather than a store, is
  // refused before messages.db is read.
  if (!target || target->kind != mapi::EntryTarget::Kind::Store) return MAPI_E_INVALID_ENTRYID;
  // The stores are read again on each call, so a store removed since the identifier was made gives
  // MAPI_E_NOT_FOUND below.
  const auto rows = mapi::ReadMessageStores();
  if (!rows) return E_FAIL;
  for (const auto& row : *rows) {
    if (row.row == target->store) {
      *store = row;
      return S_OK;
    }
  }
  return MAPI_E_NOT_FOUND;
}

}  // namespace

HRESULT MapiStoresTable::QueryRow(mapi::MessageStoreRow& row) {
  // next_ only grows, so each row is handed out once; the caller's row keeps its value once the
  // table is spent.
  if (next_ >= rows_.size()) return S_FALSE;
  row = rows_[next_++];
  return S_OK;
}

HRESULT MapiSession::GetMsgStoresTable(std::unique_ptr<MapiStoresTable>& table) {
  if (!loggedOn_) return MAPI_E_LOGON_FAILED;
  // messages.db that cannot be opened says why (a full disk ...).
  SetLastError(ERROR_SUCCESS);
  auto rows = mapi::ReadMessageStores();
  if (!rows) return ce::sqlite::StoreFailure(GetLastError());
  for (auto& row : *rows) {
    // The stored entry_id blob is replaced by an identifier of this session that names the store
    // with its Inbox and message 0.
    row.entryId = mapi::MakeEntryId(prefix_, {mapi::EntryTarget::Kind::Store, row.row, mapi::Folder::Inbox, 0});
  }
  // The table holds a snapshot, so stores added after this call are not in it.
  table = std::make_unique<MapiStoresTable>(std::move(*rows));
  return S_OK;
}

HRESULT MapiSession::OpenMsgStore(const EntryId& id, boost::intrusive_ptr<IMsgStore>* store) {
  if (!loggedOn_) return MAPI_E_LOGON_FAILED;
  if (store == nullptr) return E_INVALIDARG;
  mapi::MessageStoreRow row;
  if (const HRESULT found = StoreNamedBy(id, &row); FAILED(found)) return found;
  *store = new mapi::StoredStoreObject(row.row, row.displayName, prefix_);
  return S_OK;
}

HRESULT MapiSession::CompareEntryIDs(std::span<const uint8_t> a, std::span<const uint8_t> b, ULONG* same) {
  if (same == nullptr) return E_INVALIDARG;
  const auto first = mapi::ReadEntryId(a);
  const auto second = mapi::ReadEntryId(b);
  // The parsed targets are compared, not the bytes, so identifiers from two sessions with
  // different prefixes can still match.
  if (!first || !second) return MAPI_E_INVALID_ENTRYID;
  *same = *first == *second ? TRUE : FALSE;
  return S_OK;
}

HRESULT MapiSession::DeleteMsgStore(const EntryId& id) {
  mapi::MessageStoreRow row;
  if (const HRESULT found = StoreNamedBy(id, &row); FAILED(found)) return found;
  // A removal that failed leaves why as the thread's last error.
  switch (mapi::RemoveMessageStore(row.displayName)) {
    case mapi::StoreChange::kDone: return S_OK;
    case mapi::StoreChange::kFailed: return ce::sqlite::StoreFailure(GetLastError());
    // kNotThere, when another process removed the store after StoreNamedBy found it, lands here.
    default: return E_FAIL;
  }
}

HRESULT MapiSession::Logoff() {
  // Only the flag changes; the session object stays alive and its prefix stays valid.
  loggedOn_ = false;
  return S_OK;
}

HRESULT OpenMsgStoreNamed(MapiSession& session, const std::u16string& name, boost::intrusive_ptr<IMsgStore>* store) {
  std::unique_ptr<MapiStoresTable> table;
  if (const HRESULT read = session.GetMsgStoresTable(table); FAILED(read)) return read;
  mapi::MessageStoreRow row;
  while (table->QueryRow(row) == S_OK) {
    // Names are compared exactly, case included; the store is then opened by identifier, which
    // reads messages.db again.
    if (row.displayName == name) return session.OpenMsgStore(row.entryId, store);
  }
  return MAPI_E_NOT_FOUND;
}

HRESULT MAPIInitialize() {
  ++g_initialised;
  return S_OK;
}

void MAPIUninitialize() {
  int count = g_initialised.load();
  // compare_exchange_weak reloads count when another thread got there first, and the loop stops at
  // zero: with count 1 and two callers, one takes it to 0 and the other sees 0 and stops.
  while (count > 0 && !g_initialised.compare_exchange_weak(count, count - 1)) {
  }
}

HRESULT MAPILogonEx(std::unique_ptr<MapiSession>& session) {
  // The initialisation check comes first, so an injected failure is not seen before
  // MAPIInitialize.
  if (g_initialised.load() == 0) return MAPI_E_NOT_INITIALIZED;
  if (const HRESULT failure = g_logonFailure.load(); FAILED(failure)) return failure;
  session = std::make_unique<MapiSession>();
  return S_OK;
}

namespace mapi {

void SetLogonFailure(HRESULT failure) { g_logonFailure = failure; }

}  // namespace mapi
