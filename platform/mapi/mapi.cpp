#include "platform/mapi/mapi.h"

#include <atomic>

namespace {

std::atomic<int> g_initialised{0};
std::atomic<HRESULT> g_logonFailure{S_OK};

}  // namespace

HRESULT MapiStoresTable::QueryRow(mapi::MessageStoreRow& row) {
  if (next_ >= rows_.size()) return S_FALSE;
  row = rows_[next_++];
  return S_OK;
}

HRESULT MapiSession::GetMsgStoresTable(std::unique_ptr<MapiStoresTable>& table) {
  if (!loggedOn_) return MAPI_E_LOGON_FAILED;
  auto rows = mapi::ReadMessageStores();
  if (!rows) return E_FAIL;
  table = std::make_unique<MapiStoresTable>(std::move(*rows));
  return S_OK;
}

HRESULT MapiSession::Logoff() {
  loggedOn_ = false;
  return S_OK;
}

HRESULT MAPIInitialize() {
  ++g_initialised;
  return S_OK;
}

void MAPIUninitialize() {
  int count = g_initialised.load();
  while (count > 0 && !g_initialised.compare_exchange_weak(count, count - 1)) {
  }
}

HRESULT MAPILogonEx(std::unique_ptr<MapiSession>& session) {
  if (g_initialised.load() == 0) return MAPI_E_NOT_INITIALIZED;
  if (const HRESULT failure = g_logonFailure.load(); FAILED(failure)) return failure;
  session = std::make_unique<MapiSession>();
  return S_OK;
}

namespace mapi {

void SetLogonFailure(HRESULT failure) { g_logonFailure = failure; }

}  // namespace mapi
