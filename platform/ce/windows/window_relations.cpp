// What one window says about another across the device's processes: owners,
// parents, children, classes, modules and the z-order, read from the
// device's window list.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

namespace {

using ce::detail::WindowId;
using ce::detail::WindowListEntry;

std::optional<WindowListEntry> EntryOf(HWND window) {
  const auto id = ce::detail::IdOfWindow(window);
  if (!id) return std::nullopt;
  return ce::detail::FindWindowListEntry(*id);
}

// As GetModuleFileNameW cuts a name: the units copied, or size when cut.
UINT CopyCut(const std::u16string& text, LPWSTR buffer, UINT size) {
  if (buffer == nullptr || size == 0) return 0;
  const size_t copied = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), copied, buffer);
  buffer[copied] = u'\0';
  return copied == text.size() ? static_cast<UINT>(copied) : size;
}

}  // namespace

HWND GetActiveWindow() { return GetForegroundWindow(); }

HWND GetParent(HWND window) {
  const auto entry = EntryOf(window);
  if (!entry) return nullptr;
  if (entry->parent != 0) return ce::detail::HandleOfWindow(WindowId{entry->window.pid, entry->parent});
  return entry->owner.pid != 0 ? ce::detail::HandleOfWindow(entry->owner) : nullptr;
}

int GetClassNameW(HWND window, LPWSTR buffer, int size) {
  const auto entry = EntryOf(window);
  if (!entry || size <= 0) return 0;
  const UINT copied = CopyCut(entry->className, buffer, static_cast<UINT>(size));
  return static_cast<int>(std::min<UINT>(copied, static_cast<UINT>(size - 1)));
}

UINT GetWindowModuleFileNameW(HWND window, LPWSTR buffer, UINT size) {
  const auto entry = EntryOf(window);
  return entry ? CopyCut(entry->module, buffer, size) : 0;
}

BOOL EnumWindows(WNDENUMPROC procedure, LPARAM lParam) {
  for (const WindowListEntry& entry : ce::detail::ReadWindowList()) {
    if (entry.parent != 0) continue;
    if (!procedure(ce::detail::HandleOfWindow(entry.window), lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM lParam) {
  const auto id = ce::detail::IdOfWindow(parent);
  if (!id) return FALSE;
  for (const WindowListEntry& entry : ce::detail::ReadWindowList()) {
    if (entry.parent == 0 || entry.window.pid != id->pid || entry.parent != id->handle) continue;
    if (!procedure(ce::detail::HandleOfWindow(entry.window), lParam)) return FALSE;
  }
  return TRUE;
}
