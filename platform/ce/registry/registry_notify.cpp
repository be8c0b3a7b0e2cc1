/*
 * Maps the platform's registry notification calls onto watches kept by the current store.
 * RegistryWatch resolves the key and wraps the caller's callback so that it gets the watch id as
 * an HREGNOTIFY. The callback variant adapts each Change to a data pointer, and the window variant
 * adapts it to a posted message. A handle is just the watch id cast to a pointer, and closing
 * casts it back.
 */
#include "platform/ce/registry/registry_notify.h"

#include "platform/ce/registry/registry_store.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"

namespace ce {

namespace {

// Only the id's value travels; no memory stands behind the pointer.
HREGNOTIFY ToHandle(uint64_t watchId) { return reinterpret_cast<HREGNOTIFY>(static_cast<uintptr_t>(watchId)); }

}  // namespace

HRESULT RegistryWatch(HKEY key, const char16_t* subKey, const char16_t* valueName, RegistryWatchCallback callback,
                      HREGNOTIFY* notification) {
  if (notification == nullptr || !callback) return E_INVALIDARG;
  auto store = registry::Store::Current();
  if (!store->ok()) return HRESULT_FROM_WIN32(static_cast<LONG>(store->OpenError()));
  registry::KeyRef parent;
  if (const LONG rc = store->Resolve(key, &parent); rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  // Null becomes an empty path, which watches the key itself.
  const std::u16string_view path = subKey == nullptr ? std::u16string_view() : std::u16string_view(subKey);
  uint64_t id = 0;
  auto report = [callback = std::move(callback)](uint64_t watchId, const registry::Change& change) {
    callback(ToHandle(watchId), change);
  };
  if (const LONG rc = store->Watch(parent, path, valueName, std::move(report), &id); rc != ERROR_SUCCESS) {
    return HRESULT_FROM_WIN32(rc);
  }
  *notification = ToHandle(id);
  return S_OK;
}

}  // namespace ce

HRESULT RegistryNotifyCallback(HKEY key, const char16_t* subKey, const char16_t* valueName,
                               REGISTRYNOTIFYCALLBACK callback, void* userData, const NOTIFICATIONCONDITION* condition,
                               HREGNOTIFY* notification) {
  if (callback == nullptr || notification == nullptr) return E_INVALIDARG;
  // Any condition is refused rather than ignored, since reports cannot be filtered.
  if (condition != nullptr) return E_NOTIMPL;
  return ce::RegistryWatch(
      key,
      subKey,
      valueName,
      [callback, userData](HREGNOTIFY handle, const ce::registry::Change& change) {
        // The data points into the Change being delivered, so a callback that keeps it must copy
        // the bytes.
        const bool hasData = change.kind == ce::registry::ChangeKind::ValueSet;
        callback(handle,
                 userData,
                 hasData ? change.data.data() : nullptr,
                 hasData ? static_cast<DWORD>(change.data.size()) : 0);
      },
      notification);
}

HRESULT RegistryNotifyWindow(HKEY key, const char16_t* subKey, const char16_t* valueName, HWND window, UINT message,
                             DWORD userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* notification) {
  if (window == nullptr || notification == nullptr) return E_INVALIDARG;
  if (condition != nullptr) return E_NOTIMPL;
  return ce::RegistryWatch(
      key,
      subKey,
      valueName,
      [window, message, userData](HREGNOTIFY, const ce::registry::Change&) {
        // The change is dropped: the window learns only that something changed and must read the
        // registry again.
        PostMessageW(window, message, 0, static_cast<LPARAM>(userData));
      },
      notification);
}

HRESULT RegistryCloseNotification(HREGNOTIFY notification) {
  // Reverses ToHandle; an unknown id gets whatever error CloseWatch answers.
  const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(notification));
  return HRESULT_FROM_WIN32(ce::registry::Store::Current()->CloseWatch(id));
}
