// Kernel handles of this process: mutexes, message queues, power-notification
// requests. A handle names one object until it is closed; values are never
// reused, so a stale handle fails instead of reaching a newer object.
#pragma once

#include <memory>

#include "platform/ce/types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;

// Closes a handle of any kind; ERROR_INVALID_HANDLE when it is not open.
BOOL CloseHandle(HANDLE handle);

namespace ce {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Runs when the handle is closed, even while another thread still uses the
  // object (a reader blocked on a queue must learn of it).
  virtual void Closed() {}
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// False when the handle is not open.
bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

}  // namespace ce
