#include "platform/navwheel/zeq_nav.h"

#include <map>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"

namespace {

// The library keeps one mode per registered window for the whole process.
struct Registry {
  ce::Mutex mutex;  // the modes
  std::map<HWND, DWORD> modes GUARDED_BY(mutex);
};

// Handles of destroyed windows may come back for new ones, which must not
// inherit an old mode: every call forgets the windows that are gone. One
// that could not be looked at keeps its mode.
std::map<HWND, DWORD>& LiveModes(Registry& registry) REQUIRES(registry.mutex) {
  std::erase_if(registry.modes, [](const auto& entry) { return ce::WindowGone(entry.first); });
  return registry.modes;
}

Registry& Windows() {
  static Registry registry;
  return registry;
}

}  // namespace

BOOL ZeqNavOpen(HWND window, DWORD /*flags*/) {
  if (ce::WindowGone(window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A window that could not be looked at is not opened; the last error says why.
  if (GetLastError() != ERROR_SUCCESS) return FALSE;
  Registry& registry = Windows();
  ce::MutexLock lock(registry.mutex);
  LiveModes(registry).try_emplace(window, 0);
  return TRUE;
}

DWORD ZeqNavGetMode(HWND window) {
  Registry& registry = Windows();
  ce::MutexLock lock(registry.mutex);
  auto& modes = LiveModes(registry);
  const auto found = modes.find(window);
  return found == modes.end() ? 0 : found->second;
}

BOOL ZeqNavSetMode(HWND window, DWORD mode) {
  Registry& registry = Windows();
  ce::MutexLock lock(registry.mutex);
  auto& modes = LiveModes(registry);
  const auto found = modes.find(window);
  if (found == modes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  found->second = mode;
  return TRUE;
}
