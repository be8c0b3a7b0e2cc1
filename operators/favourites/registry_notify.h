// One watch of one registry value for the carousel: its callback runs on the
// registry's notification thread. A watch that cannot be registered is tried
// twice more, 200 ms apart; Stop waits for a callback that is running (at
// most kStopWait), never for one that is not.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/ce/registry/registry_notify.h"

namespace Velora::Operator::RVN::MyKindred {

class RegistryNotify {
 public:
  using Callback = void (*)(void* context, DWORD extra);
  // How a watch is registered; tests make it fail.
  using Registrar = HRESULT (*)(HKEY key, const char16_t* subKey, const char16_t* valueName,
                                REGISTRYNOTIFYCALLBACK callback, void* userData, const NOTIFICATIONCONDITION* condition,
                                HREGNOTIFY* notification);

  static constexpr int kRetries = 2;
  static constexpr DWORD kRetryPauseMs = 200;
  static constexpr auto kStopWait = std::chrono::seconds(2);

  explicit RegistryNotify(Registrar registrar = &RegistryNotifyCallback) : registrar_(registrar) {}
  ~RegistryNotify() { Stop(); }
  RegistryNotify(const RegistryNotify&) = delete;
  RegistryNotify& operator=(const RegistryNotify&) = delete;

  // E_INVALIDARG for a missing text.
  HRESULT Init(HKEY root, const char16_t* subKey, const char16_t* valueName, Callback callback, void* context);
  // S_OK when the watch runs (already or now); E_INVALIDARG before Init.
  HRESULT Start();
  void Stop();
  bool Running() const { return notification_ != nullptr; }

 private:
  static void OnChange(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);

  Registrar registrar_;
  HREGNOTIFY notification_ = nullptr;
  HKEY root_ = nullptr;
  std::u16string subKey_;
  std::u16string valueName_;
  Callback callback_ = nullptr;
  void* context_ = nullptr;
  DWORD extra_ = 0;
  // Whether a callback runs now; Stop waits on it.
  std::mutex idleMutex_;
  std::condition_variable idle_;
  bool running_ = false;  // guarded by idleMutex_
};

}  // namespace Velora::Operator::RVN::MyKindred
