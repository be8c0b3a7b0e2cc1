// The device's windows as every process of the device root sees them: this
// process's own and the records of the others (window_records.h), the
// windows of ended processes left out. Top-level windows come first, in
// z-order, top first: the top-most band above the rest, in each band the
// latest stamp first (window_numbers.h); then child windows. Nothing here
// asks another process or waits for one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/internal/window_records.h"

namespace ce::detail {

struct WindowListEntry {
  WindowId window;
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

std::vector<WindowListEntry> ReadWindowList();
std::optional<WindowListEntry> FindWindowListEntry(const WindowId& window);
// The listed window with that handle, of whichever process: handles are
// device-wide (window_numbers.h).
std::optional<WindowListEntry> FindListedWindow(uint64_t handle);
// The top-level window nearest the top of the z-order with that class and
// title (ASCII letters compared without regard to case); nullopt for either
// matches any.
std::optional<WindowId> FindTopLevelWindow(const std::optional<std::u16string>& className,
                                           const std::optional<std::u16string>& title);
// Moves the top-level window into the top-most band or out of it, on top of
// the band it joins; false when the window is not listed.
bool SetTopMostInWindowList(const WindowId& window, bool topMost);
// Puts the window on top of its band; with its owned windows, those go above it in the
// order they had (their own owned ones above each). Answers the window that
// becomes active: the topmost of them; nullopt when the window is not listed.
std::optional<WindowId> BringForwardInWindowList(const WindowId& window, bool withOwned);

}  // namespace ce::detail
