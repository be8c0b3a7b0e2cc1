#include "platform/ce/kernel/handles.h"

#include <map>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce {
namespace {

// Steps of 4 keep the values away from null and from -1 (INVALID_HANDLE_VALUE).
constexpr uintptr_t kHandleStep = 4;

struct Table {
  Mutex mutex;  // the handles and the next value
  std::map<uintptr_t, std::shared_ptr<KernelObject>> handles GUARDED_BY(mutex);
  uintptr_t next GUARDED_BY(mutex) = kHandleStep;
};

// Never destroyed: handles still open at exit must not be closed while the
// statics their objects use are being torn down; the process's end releases
// their locks and files anyway.
Table& Handles() {
  static Table& table = *new Table;
  return table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  Table& table = Handles();
  MutexLock lock(table.mutex);
  const uintptr_t value = table.next;
  table.next += kHandleStep;
  table.handles.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  Table& table = Handles();
  MutexLock lock(table.mutex);
  const auto it = table.handles.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.handles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  Table& table = Handles();
  std::shared_ptr<KernelObject> object;
  {
    MutexLock lock(table.mutex);
    const auto it = table.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.handles.end()) return false;
    object = std::move(it->second);
    table.handles.erase(it);
  }
  // Outside the table's lock: closing may release locks, files and watches
  // that take locks of their own.
  object->Closed();
  return true;
}

}  // namespace ce

BOOL CloseHandle(HANDLE handle) {
  if (!ce::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
