// The device's windows as every process of the device root sees them: this
// process's own and the records of the others (window_records.h), the
// windows of ended processes left out. Top-level windows come first, in
// z-order, top first: the top-most band above the rest, in each band the
// latest stamp first (window_numbers.h); then child windows. Nothing here
// asks another process or waits for one. A look-up that could not read the
// other processes' records (window_records.h) says why, and finds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/internal/window_records.h"

namespace ce::detail {

struct WindowListEntry {
  WindowId window;
  // The window's process, which names its socket (window_link.h); only the
  // pid of this process's own windows.
  FolderWriter writer;
  // A top-level window's owner; pid 0 for none.
  WindowId owner;
  // A child window's parent, a window of the same process; 0 for a
  // top-level window.
  uint64_t parent = 0;
  uint32_t thread = 0;
  uint32_t orderSlot = kNoOrderSlot;
  OrderPlace place;
  std::u16string className;
  std::u16string title;
  std::u16string module;
};

// The list read once, or why it could not be read (no entries then).
struct WindowList {
  DWORD error = ERROR_SUCCESS;
  std::vector<WindowListEntry> entries;
};

// What a look-up found: the entry; none, with error ERROR_SUCCESS; or why
// it could not look.
struct ListedWindow {
  DWORD error = ERROR_SUCCESS;
  std::optional<WindowListEntry> entry;
};

WindowList ReadWindowList();
ListedWindow FindWindowListEntry(const WindowId& window);
// The listed window with that handle, of whichever process: handles are
// device-wide (window_numbers.h). This process's own windows are found
// without reading any record.
ListedWindow FindListedWindow(uint64_t handle);
// The top-level window nearest the top of the z-order with that class and
// title (ASCII letters compared without regard to case), of whichever
// process; nullopt for either matches any.
ListedWindow FindTopLevelWindow(const std::optional<std::u16string>& className,
                                const std::optional<std::u16string>& title);
// Moves the listed top-level window into the top-most band or out of it, on
// top of the band it joins; false for a child window.
bool SetTopMostInWindowList(const WindowListEntry& entry, bool topMost);
// Puts the window on top of its band; with its owned windows, those go above it in the
// order they had (their own owned ones above each). Sets `active` to the
// window that becomes active: the topmost of them; leaves it alone when the
// window is not listed. Answers why the list could not be read, or the
// device's words used, having moved nothing, or ERROR_SUCCESS.
DWORD BringForwardInWindowList(const WindowId& window, bool withOwned, std::optional<WindowId>* active);

}  // namespace ce::detail
