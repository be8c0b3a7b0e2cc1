// The messaging interface's entry points: initialising it, logging on, and
// the session with the table of the device's message stores (read one row
// at a time), opening and deleting them and comparing entry identifiers. A
// logon can be made to fail, as a test of a phone without a messaging
// profile needs.
#pragma once

#include <memory>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"
#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi_objects.h"
#include "platform/mapi/message_stores.h"

constexpr HRESULT MAPI_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80040605u);
constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111u);

// The message-store table as read at the time it was asked for.
class MapiStoresTable {
 public:
  explicit MapiStoresTable(std::vector<mapi::MessageStoreRow> rows) : rows_(std::move(rows)) {}
  // The next row; S_FALSE (and the row untouched) after the last.
  HRESULT QueryRow(mapi::MessageStoreRow& row);

 private:
  std::vector<mapi::MessageStoreRow> rows_;
  size_t next_ = 0;
};

class MapiSession {
 public:
  MapiSession() : prefix_(mapi::NewSessionPrefix()) {}

  // E_FAIL when messages.db cannot be read. The rows' entry identifiers are
  // this session's.
  HRESULT GetMsgStoresTable(std::unique_ptr<MapiStoresTable>& table);
  HRESULT OpenMsgStore(const EntryId& id, boost::intrusive_ptr<IMsgStore>* store);
  // *same TRUE when both name the same store, folder or message, whichever
  // sessions made them; MAPI_E_INVALID_ENTRYID for bytes no session made.
  HRESULT CompareEntryIDs(std::span<const uint8_t> a, std::span<const uint8_t> b, ULONG* same);
  // Removes the store and its messages; a removal the database refused
  // answers its error (HRESULT_FROM_WIN32: the full disk, write protection),
  // E_FAIL where it names no cause.
  HRESULT DeleteMsgStore(const EntryId& id);
  HRESULT Logoff();

 private:
  bool loggedOn_ = true;
  mapi::SessionPrefix prefix_;
};

// The store of exactly that display name, opened by `session`: E_FAIL when
// the stores cannot be read, MAPI_E_NOT_FOUND when none has the name.
HRESULT OpenMsgStoreNamed(MapiSession& session, const std::u16string& name, boost::intrusive_ptr<IMsgStore>* store);

// Counted per process: each successful call is balanced by MAPIUninitialize.
HRESULT MAPIInitialize();
void MAPIUninitialize();
// MAPI_E_NOT_INITIALIZED before MAPIInitialize; the injected failure while
// one is set.
HRESULT MAPILogonEx(std::unique_ptr<MapiSession>& session);

namespace mapi {

// Every logon from now on fails with `failure`; S_OK lets them succeed again.
void SetLogonFailure(HRESULT failure);

}  // namespace mapi
