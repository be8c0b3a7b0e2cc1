// What one window says about another across the device's processes: owners,
// parents, children, classes, modules and the z-order, read from the
// device's window list.
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_table.h"
#include "platform/ce/windows/windows.h"

namespace {

using ce::detail::WindowId;
using ce::detail::WindowListEntry;

// The window's entry; nullopt for no window, and then the last error says
// why when the list could not be read.
std::optional<WindowListEntry> EntryOf(HWND window) {
  ce::detail::ListedWindow listed = ce::detail::FindListedWindow(reinterpret_cast<uintptr_t>(window));
  if (listed.error != ERROR_SUCCESS) SetLastError(listed.error);
  return std::move(listed.entry);
}

// The list, or null with the last error set when it could not be read.
std::optional<std::vector<WindowListEntry>> ReadList() {
  ce::detail::WindowList list = ce::detail::ReadWindowList();
  if (list.error != ERROR_SUCCESS) {
    SetLastError(list.error);
    return std::nullopt;
  }
  return std::move(list.entries);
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
  const auto list = ReadList();
  if (!list) return FALSE;
  for (const WindowListEntry& entry : *list) {
    if (entry.parent != 0) continue;
    if (!procedure(ce::detail::HandleOfWindow(entry.window), lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM lParam) {
  const auto list = ReadList();
  if (!list) return FALSE;
  const auto handle = reinterpret_cast<uintptr_t>(parent);
  const auto listed = std::find_if(
      list->begin(), list->end(), [&](const WindowListEntry& entry) { return entry.window.handle == handle; });
  if (listed == list->end()) return FALSE;
  const WindowId id = listed->window;
  for (const WindowListEntry& entry : *list) {
    if (entry.parent == 0 || entry.window.pid != id.pid || entry.parent != id.handle) continue;
    if (!procedure(ce::detail::HandleOfWindow(entry.window), lParam)) return FALSE;
  }
  return TRUE;
}
