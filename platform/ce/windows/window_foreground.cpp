// The device's foreground window: activation within this process and, over
// the window link, in the others.
#include <unistd.h>

#include <optional>
#include <thread>

#include "platform/ce/change_points.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/internal/foreground_record.h"
#include "platform/ce/windows/internal/procedure_call.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

namespace {

using ce::detail::ForegroundRecord;
using ce::detail::RemoteWindow;

HWND LocalHandle(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// Tells the window that held the foreground that it lost it.
void Deactivate(const ForegroundRecord& previous) {
  // Handles are device-wide, pids only namespace-wide: the window is found
  // by its handle.
  const HWND window = LocalHandle(previous.handle);
  if (ce::detail::IsLocalWindow(window)) {
    ce::detail::DeliverActivate(window, MAKEWPARAM(WA_INACTIVE, 0));
    return;
  }
  // A process that has ended has nobody left to tell; one stopped or hung
  // holds up no foreground move.
  RemoteWindow remote;
  if (ce::detail::LookUpRemoteWindow(window, &remote) == ERROR_SUCCESS) {
    ce::detail::TellRemoteWindowDeactivated(remote);
  }
}

}  // namespace

BOOL SetForegroundWindow(HWND hwnd) {
  const bool withOwned = (reinterpret_cast<uintptr_t>(hwnd) & 1) != 0;
  hwnd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~uintptr_t{1});
  const ce::detail::ListedWindow listed = ce::detail::FindListedWindow(reinterpret_cast<uintptr_t>(hwnd));
  if (listed.error != ERROR_SUCCESS) {
    SetLastError(listed.error);
    return FALSE;
  }
  if (listed.entry) {
    // A z-order that could not be read is not changed: the window does not
    // come forward, and the caller learns why.
    std::optional<ce::detail::WindowId> active;
    if (const DWORD error = ce::detail::BringForwardInWindowList(listed.entry->window, withOwned, &active);
        error != ERROR_SUCCESS) {
      SetLastError(error);
      return FALSE;
    }
    if (active) hwnd = ce::detail::HandleOfWindow(*active);
  }
  RemoteWindow remote;
  DWORD error = ce::detail::LookUpRemoteWindow(hwnd, &remote);
  error = error == ERROR_SUCCESS          ? ce::detail::ActivateRemoteWindow(remote)
          : error == ERROR_INVALID_HANDLE ? ce::detail::ActivateLocalWindow(hwnd, true)
                                          : error;
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  const auto record = ce::detail::ReadForegroundRecord();
  if (!record) return nullptr;
  const HWND window = LocalHandle(record->handle);
  // Handles are device-wide, pids only namespace-wide: a window of another
  // pid namespace's program with this process's pid is found below.
  if (ce::detail::IsLocalWindow(window)) return record->pid == static_cast<uint32_t>(getpid()) ? window : nullptr;
  // A window of a process that has ended, or that it destroyed, has it no more.
  const ce::detail::ListedWindow listed = ce::detail::FindListedWindow(record->handle);
  if (listed.error != ERROR_SUCCESS) SetLastError(listed.error);
  return listed.entry && listed.entry->window.pid == record->pid ? window : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  DWORD thread = ce::detail::LocalWindowThread(hwnd);
  DWORD process = static_cast<DWORD>(getpid());
  if (thread == 0) {
    const ce::detail::ListedWindow listed = ce::detail::FindListedWindow(reinterpret_cast<uintptr_t>(hwnd));
    if (listed.error != ERROR_SUCCESS) SetLastError(listed.error);
    // A pid of another namespace names another process here, or none.
    process = listed.entry && ce::InThisPidNamespace(listed.entry->writer) ? listed.entry->window.pid : 0;
    thread = listed.entry ? listed.entry->thread : 0;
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
  const std::optional<ForegroundRecord> previous = SwapForegroundRecord(mine);
  ce::ReachChangePoint("foreground");
  if (previous == mine) return 0;
  if (previous) Deactivate(*previous);
  DeliverActivate(hwnd, MAKEWPARAM(WA_ACTIVE, 0));
  return 0;
}

}  // namespace ce::detail
