// The device's foreground window: activation within this process and, over
// the window link, in the others.
#include <unistd.h>

#include <optional>
#include <thread>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/internal/foreground_record.h"
#include "platform/ce/windows/internal/procedure_call.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

namespace {

using ce::detail::ForegroundRecord;
using ce::detail::RemoteWindow;

HWND LocalHandle(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// Tells the window that held the foreground that it lost it.
void Deactivate(const ForegroundRecord& previous) {
  if (previous.pid == static_cast<uint32_t>(getpid())) {
    ce::detail::DeliverActivate(LocalHandle(previous.window), MAKEWPARAM(WA_INACTIVE, 0));
    return;
  }
  // A process that has ended has nobody left to tell.
  ce::detail::ActivateRemoteWindow(
      RemoteWindow{ce::detail::WindowSocketPath(static_cast<pid_t>(previous.pid)), previous.window}, false);
}

}  // namespace

BOOL SetForegroundWindow(HWND hwnd) {
  const bool withOwned = (reinterpret_cast<uintptr_t>(hwnd) & 1) != 0;
  hwnd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~uintptr_t{1});
  if (const auto id = ce::detail::IdOfWindow(hwnd)) {
    if (const auto active = ce::detail::BringForwardInWindowList(*id, withOwned)) {
      hwnd = ce::detail::HandleOfWindow(*active);
    }
  }
  RemoteWindow remote;
  const DWORD error = ce::detail::LookUpRemoteWindow(hwnd, &remote) ? ce::detail::ActivateRemoteWindow(remote, true)
                                                                    : ce::detail::ActivateLocalWindow(hwnd, true);
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  const auto record = ce::detail::ReadForegroundRecord();
  if (!record) return nullptr;
  if (record->pid == static_cast<uint32_t>(getpid())) {
    const HWND local = LocalHandle(record->window);
    return ce::detail::IsLocalWindow(local) ? local : nullptr;
  }
  const RemoteWindow remote{ce::detail::WindowSocketPath(static_cast<pid_t>(record->pid)), record->window};
  return ce::detail::RemoteWindowAlive(remote) ? ce::detail::HandleForRemote(remote) : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  DWORD thread = ce::detail::LocalWindowThread(hwnd);
  DWORD process = static_cast<DWORD>(getpid());
  RemoteWindow remote;
  if (thread == 0 && ce::detail::LookUpRemoteWindow(hwnd, &remote)) {
    thread = ce::detail::RemoteWindowThread(remote);
    process = static_cast<DWORD>(ce::detail::WindowSocketProcess(remote.socket));
  }
  if (processId != nullptr) *processId = thread != 0 ? process : 0;
  return thread;
}

namespace ce::detail {

void DeliverActivate(HWND hwnd, WPARAM wParam) {
  LocalWindow window;
  if (!LookUpWindow(hwnd, &window)) return;
  if (window.owner == std::this_thread::get_id()) {
    CallWindowProcedure(window.procedure, MSG{hwnd, WM_ACTIVATE, wParam, 0, GetTickCount(), {0, 0}}, false);
  } else {
    window.queue->Post(MSG{hwnd, WM_ACTIVATE, wParam, 0, GetTickCount(), {0, 0}});
  }
}

DWORD ActivateLocalWindow(HWND hwnd, bool active) {
  if (!IsLocalWindow(hwnd)) return ERROR_INVALID_HANDLE;
  if (!active) {
    DeliverActivate(hwnd, MAKEWPARAM(WA_INACTIVE, 0));
    return 0;
  }
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  const ForegroundRecord mine = LocalForegroundRecord(hwnd);
  std::optional<ForegroundRecord> previous;
  if (const DWORD error = SwapForegroundRecord(mine, &previous); error != 0) return error;
  if (previous == mine) return 0;
  if (previous) Deactivate(*previous);
  DeliverActivate(hwnd, MAKEWPARAM(WA_ACTIVE, 0));
  return 0;
}

}  // namespace ce::detail
