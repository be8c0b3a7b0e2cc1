// Registry change notifications. A watch names a value, or (with no value
// name) a key and every value directly under it; it may name a key or value
// that does not exist yet. Every write, delete or create by any process on
// the same device root is reported, in write order, on a platform thread,
// also a write that stores an equal value.
#pragma once

#include <functional>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_change.h"

struct HREGNOTIFY__;
using HREGNOTIFY = HREGNOTIFY__*;

// Data is the value's new data; null with size 0 for a deletion or a key event.
using REGISTRYNOTIFYCALLBACK = void (*)(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);

// Conditions that filter reports are not supported: every change is reported.
struct NOTIFICATIONCONDITION;

HRESULT RegistryNotifyCallback(HKEY key, const char16_t* subKey, const char16_t* valueName,
                               REGISTRYNOTIFYCALLBACK callback, void* userData, const NOTIFICATIONCONDITION* condition,
                               HREGNOTIFY* notification);

// Each change posts `message` to the window, with wParam 0 and lParam
// `userData`.
HRESULT RegistryNotifyWindow(HKEY key, const char16_t* subKey, const char16_t* valueName, HWND window, UINT message,
                             DWORD userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* notification);
// Once this returns, the watch's callback never runs again.
HRESULT RegistryCloseNotification(HREGNOTIFY notification);

namespace ce {

using RegistryWatchCallback = std::function<void(HREGNOTIFY notification, const registry::Change& change)>;

// The same watch with the whole change: which key and value, and how it changed.
HRESULT RegistryWatch(HKEY key, const char16_t* subKey, const char16_t* valueName, RegistryWatchCallback callback,
                      HREGNOTIFY* notification);

}  // namespace ce
