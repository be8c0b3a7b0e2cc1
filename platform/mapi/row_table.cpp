/*
 * Serves table rows from a loader. SetColumns and SortTable only mark the rows stale, the next
 * GetRowCount or QueryRows runs the loader once, and QueryRows moves rows out from a cursor that
 * each reload resets. A process-wide observer guarded by a mutex hears every QueryRows request.
 */
#include "platform/mapi/row_table.h"

#include <algorithm>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"

namespace mapi {
namespace {

ce::Mutex g_observerMutex;  // the observer
std::function<void(ULONG)> g_observer GUARDED_BY(g_observerMutex);

void TellRowRequest(ULONG count) {
  ce::MutexLock lock(g_observerMutex);
  // The observer runs with the lock held, so calls from different threads reach it one at a time.
  if (g_observer) g_observer(count);
}

}  // namespace

void ObserveRowRequests(std::function<void(ULONG count)> observer) {
  ce::MutexLock lock(g_observerMutex);
  g_observer = std::move(observer);
}

HRESULT RowTable::SetColumns(std::span<const ULONG> tags) {
  if (tags.empty()) return E_INVALIDARG;
  columns_.assign(tags.begin(), tags.end());
  loaded_ = false;
  return S_OK;
}

HRESULT RowTable::SortTable(ULONG tag, bool descending) {
  sortTag_ = tag;
  descending_ = descending;
  loaded_ = false;
  return S_OK;
}

HRESULT RowTable::Load() {
  if (loaded_) return S_OK;
  SRowSet rows;
  // A failing loader leaves the previous rows, the cursor and loaded_ as they were, so the next
  // call retries.
  if (const HRESULT result = loader_(columns_, sortTag_, descending_, &rows); FAILED(result)) return result;
  rows_ = std::move(rows);
  next_ = 0;
  loaded_ = true;
  return S_OK;
}

HRESULT RowTable::GetRowCount(ULONG* count) {
  if (count == nullptr) return E_INVALIDARG;
  if (const HRESULT result = Load(); FAILED(result)) return result;
  *count = static_cast<ULONG>(rows_.size());
  return S_OK;
}

HRESULT RowTable::QueryRows(ULONG count, SRowSet* rows) {
  if (rows == nullptr) return E_INVALIDARG;
  TellRowRequest(count);
  if (const HRESULT result = Load(); FAILED(result)) return result;
  // With 5 rows and next_ at 3, a request for 10 hands out 2; later requests get none, while
  // GetRowCount still says 5.
  const size_t taken = std::min<size_t>(count, rows_.size() - next_);
  // Each row is handed out once: it moves to the reader.
  rows->assign(std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(next_)),
               std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(next_ + taken)));
  next_ += taken;
  return S_OK;
}

}  // namespace mapi
