/*
 * Implements the phone library's call log over kernel handles. Opening takes a snapshot of the
 * table's keys, newest first, into a handle object. Seeking moves that handle's cursor, and
 * reading fetches the row under the cursor from the shared table and then advances. Closing
 * releases the handle. Every call checks its arguments first and only then passes through
 * CallLogExchange, which counts it and may answer an injected failure before any work is done.
 */
#include "platform/phone/call_log.h"

#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/phone/call_log_faults.h"
#include "platform/phone/call_log_table.h"

namespace {

// An open log: the rows as they stood at opening and where the next read is.
class CallLogHandle final : public ce::KernelObject {
 public:
  CallLogHandle(std::shared_ptr<phone::CallLogTable> table, std::vector<int64_t> keys)
      : table(std::move(table)), keys(std::move(keys)) {}

  // Shared, so an open handle keeps its table alive even after Current() replaces it for a new
  // device root.
  const std::shared_ptr<phone::CallLogTable> table;
  // Frozen at open. Rows added later are never seen, and rows deleted later make Read fail at
  // their position.
  const std::vector<int64_t> keys;
  // Index into keys of the next read; it equals keys.size() once the last entry has been read.
  size_t position = 0;
};

std::shared_ptr<CallLogHandle> FindLog(HANDLE log) { return ce::FindHandleOf<CallLogHandle>(log); }

}  // namespace

HRESULT PhoneOpenCallLog(HANDLE* log) {
  if (log == nullptr) return E_INVALIDARG;
  if (const HRESULT hr = phone::CallLogExchange(phone::CallLogCall::Open); FAILED(hr)) return hr;
  auto table = phone::CallLogTable::Current();
  // Current() and Keys() leave the reason as the thread's last error, and StoreFailure maps it to
  // an HRESULT.
  if (!table) return ce::sqlite::StoreFailure(GetLastError());
  auto keys = table->Keys();
  if (!keys) return ce::sqlite::StoreFailure(GetLastError());
  *log = ce::AddHandle(std::make_shared<CallLogHandle>(std::move(table), std::move(*keys)));
  return S_OK;
}

HRESULT PhoneSeekCallLog(HANDLE log, CALLLOGSEEK seek, DWORD offset, DWORD* position) {
  const auto handle = FindLog(log);
  if (!handle || position == nullptr) return E_INVALIDARG;
  if (const HRESULT hr = phone::CallLogExchange(phone::CallLogCall::Seek); FAILED(hr)) return hr;
  const size_t count = handle->keys.size();
  size_t target = 0;
  // With 5 entries: END with offset 0 gives 4, offset 4 gives 0, and offset 5 fails the `offset <
  // count` test. Any seek value other than these two also gives E_FAIL.
  if (seek == CALLLOGSEEK_BEGINNING) {
    target = offset;
  } else if (seek == CALLLOGSEEK_END && offset < count) {
    target = count - 1 - offset;
  } else {
    return E_FAIL;
  }
  // BEGINNING with offset 5 on 5 entries lands here. An empty log fails every seek.
  if (target >= count) return E_FAIL;
  handle->position = target;
  *position = static_cast<DWORD>(target);
  return S_OK;
}

HRESULT PhoneGetCallLogEntry(HANDLE log, CALLLOGENTRY* entry) {
  const auto handle = FindLog(log);
  if (!handle || entry == nullptr || entry->cbSize != kCallLogEntrySize) return E_INVALIDARG;
  if (const HRESULT hr = phone::CallLogExchange(phone::CallLogCall::Read); FAILED(hr)) return hr;
  if (handle->position >= handle->keys.size()) return E_FAIL;
  if (!handle->table->Read(handle->keys[handle->position], entry)) return E_FAIL;
  // Advances only on success. A row deleted since opening therefore fails again on every read
  // until a seek moves past it.
  ++handle->position;
  return S_OK;
}

HRESULT PhoneCloseCallLog(HANDLE log) {
  if (!FindLog(log)) return E_INVALIDARG;
  const HRESULT hr = phone::CallLogExchange(phone::CallLogCall::Close);
  // A failing close still lets the handle go, so that nothing stays open.
  ce::RemoveHandle(log);
  return hr;
}
