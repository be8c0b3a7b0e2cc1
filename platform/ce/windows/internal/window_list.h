// The device's windows as every process of the device root sees them, in
// run/window_list: top-level windows in z-order (top first), each with its
// owner, and child windows with their parent; each with its class and its
// process's module. The list is replaced whole under run/window_list.lock;
// a reader leaves out the windows of processes that have ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ce::detail {

// A window as its process names it.
struct WindowId {
  uint32_t pid = 0;
  uint64_t handle = 0;

  bool operator==(const WindowId&) const = default;
};

struct WindowListEntry {
  WindowId window;
  // A top-level window's owner; pid 0 for none.
  WindowId owner;
  // A child window's parent, a window of the same process; 0 for a top-level
  // window.
  uint64_t parent = 0;
  std::u16string className;
  std::u16string module;
  // A top-level window in the top-most band, which stays above every other
  // top-level window.
  bool topMost = false;
};

// Top-level windows first, top first (the top-most band above the rest),
// then child windows.
std::vector<WindowListEntry> ReadWindowList();
std::optional<WindowListEntry> FindWindowListEntry(const WindowId& window);
// The listed window with that handle, of whichever process: handles are
// device-wide (window_handles.h).
std::optional<WindowId> FindListedWindow(uint64_t handle);
// A top-level window goes on top.
void AddToWindowList(const WindowListEntry& entry);
// Takes the window's children with it.
void RemoveFromWindowList(const WindowId& window);
// Moves the top-level window into the top-most band or out of it, on top of
// the band it joins; false when the window is not listed.
bool SetTopMostInWindowList(const WindowId& window, bool topMost);
// Puts the window on top of its band; with its owned windows, those go above it in the
// order they had (their own owned ones above each). Answers the window that
// becomes active: the topmost of them; nullopt when the window is not listed.
std::optional<WindowId> BringForwardInWindowList(const WindowId& window, bool withOwned);

}  // namespace ce::detail
