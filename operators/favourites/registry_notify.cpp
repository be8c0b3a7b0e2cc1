/*
 * Registers one registry-value watch, retrying on failure, and forwards each change to the stored
 * callback and context. OnChange marks running_ under idleMutex_, so Stop can wait for it before
 * it closes the handle and clears the fields.
 */
#include "operators/favourites/registry_notify.h"

#include "operators/favourites/debug_line.h"
#include "platform/ce/time/clock.h"

namespace Velora::Operator::RVN::MyKindred {

HRESULT RegistryNotify::Init(HKEY root, const char16_t* subKey, const char16_t* valueName, Callback callback,
                             void* context) {
  // Only null texts are refused here; an empty text or a null root shows up later as E_INVALIDARG
  // from Start.
  if (subKey == nullptr || valueName == nullptr) return E_INVALIDARG;
  root_ = root;
  subKey_ = subKey;
  valueName_ = valueName;
  callback_ = callback;
  context_ = context;
  extra_ = 0;
  return S_OK;
}

HRESULT RegistryNotify::Start() {
  if (root_ == nullptr || subKey_.empty() || valueName_.empty()) return E_INVALIDARG;
  // A watch that is already registered is not registered a second time.
  if (notification_ != nullptr) return S_OK;
  const auto attempt = [this] {
    return registrar_(root_, subKey_.c_str(), valueName_.c_str(), &OnChange, this, nullptr, &notification_);
  };
  HRESULT result = attempt();
  if (SUCCEEDED(result)) return S_OK;
  DebugPrintf(u"ZeqMyKindred RegistryNotify::Start() error %s %s do retry", subKey_.c_str(), valueName_.c_str());
  // The first try plus kRetries makes three attempts, which can block the caller through up to 400
  // ms of pauses.
  for (int retry = 0; retry < kRetries; ++retry) {
    Sleep(kRetryPauseMs);
    result = attempt();
    if (SUCCEEDED(result)) return S_OK;
  }
  notification_ = nullptr;
  DebugPrintf(u"ZeqMyKindred RegistryNotify::Start() error %s %s do retry failed", subKey_.c_str(), valueName_.c_str());
  return result;
}

void RegistryNotify::Stop() {
  if (notification_ == nullptr) return;
  {
    std::unique_lock lock(idleMutex_);
    // Once kStopWait has passed, the handle is closed even if the callback is still marked
    // running.
    idle_.wait_for(lock, kStopWait, [this] { return !running_; });
  }
  RegistryCloseNotification(notification_);
  notification_ = nullptr;
  root_ = nullptr;
  callback_ = nullptr;
  context_ = nullptr;
  extra_ = 0;
  subKey_.clear();
  valueName_.clear();
}

void RegistryNotify::OnChange(HREGNOTIFY, void* userData, const BYTE*, DWORD) {
  auto* watch = static_cast<RegistryNotify*>(userData);
  {
    std::lock_guard lock(watch->idleMutex_);
    // running_ is set under the lock, so a Stop that checks it sees this callback.
    watch->running_ = true;
  }
  if (watch->callback_ != nullptr) watch->callback_(watch->context_, watch->extra_);
  {
    std::lock_guard lock(watch->idleMutex_);
    watch->running_ = false;
  }
  watch->idle_.notify_all();
}

}  // namespace Velora::Operator::RVN::MyKindred
