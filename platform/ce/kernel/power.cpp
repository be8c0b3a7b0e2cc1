#include "platform/ce/kernel/power.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/text.h"

namespace {

constexpr char16_t kDeviceStatesKey[] = u"System\\CurrentControlSet\\Control\\Power\\DeviceStates";

// The devices whose power this phone manages.
constexpr const char16_t* kDevices[] = {ce::kBacklightDevice};

// The device's name as the registry keeps it; none for a device the phone lacks.
std::optional<std::u16string_view> KnownDevice(const void* device, DWORD deviceFlags, DWORD* error) {
  if (device == nullptr || (deviceFlags & POWER_NAME) == 0) {
    *error = ERROR_INVALID_PARAMETER;
    return std::nullopt;
  }
  const std::u16string_view name(static_cast<const char16_t*>(device));
  for (const char16_t* known : kDevices) {
    if (ce::EqualsIgnoringAsciiCase(name, known)) return std::u16string_view(known);
  }
  *error = ERROR_FILE_NOT_FOUND;
  return std::nullopt;
}

bool ValidState(DWORD state) { return state <= D4; }

bool BacklightOn(CEDEVICE_POWER_STATE state) { return state == D0 || state == D1; }

DWORD ErrorOf(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFFu; }

// The record of the transition the backlight's change stands for.
std::vector<BYTE> TransitionRecord(bool backlightOn) {
  const std::u16string_view name = backlightOn ? u"on" : u"backlightoff";
  const DWORD header[3] = {PBT_TRANSITION,
                           backlightOn ? POWER_STATE_ON | POWER_STATE_BACKLIGHTON : POWER_STATE_IDLE,
                           static_cast<DWORD>((name.size() + 1) * sizeof(char16_t))};
  std::vector<BYTE> record(kPowerBroadcastHeaderSize + header[2], 0);
  std::memcpy(record.data(), header, sizeof header);
  std::memcpy(record.data() + kPowerBroadcastHeaderSize, name.data(), name.size() * sizeof(char16_t));
  return record;
}

// The record as a queue of `maxSize`-byte messages can take it; empty when
// not even the header fits.
std::vector<BYTE> FittedRecord(std::vector<BYTE> record, DWORD maxSize) {
  if (record.size() <= maxSize) return record;
  if (maxSize < kPowerBroadcastHeaderSize + sizeof(char16_t)) return {};
  const DWORD nameBytes = (maxSize - kPowerBroadcastHeaderSize) / sizeof(char16_t) * sizeof(char16_t);
  record.resize(kPowerBroadcastHeaderSize + nameBytes);
  std::memset(record.data() + record.size() - sizeof(char16_t), 0, sizeof(char16_t));
  std::memcpy(record.data() + 2 * sizeof(DWORD), &nameBytes, sizeof nameBytes);
  return record;
}

class PowerRequest;

// The one registry watch of this process on the device states, kept while
// any request exists, turning the backlight's changes into transitions.
// Requests own it; its watch owns nothing, so that it always ends on the
// thread that lets go of the last request, never on the watch's own thread
// (where it could outlive the process's statics at exit).
class Subscription {
 public:
  explicit Subscription(bool backlightOn) : backlightOn_(backlightOn) {}
  // Closing the watch waits for a delivery in progress: none runs once
  // this body has returned.
  ~Subscription() {
    if (watch_ != nullptr) RegistryCloseNotification(watch_);
  }

  static std::shared_ptr<Subscription> Start(DWORD* error);
  void Add(PowerRequest* request);
  void Remove(PowerRequest* request);

 private:
  void OnChange(const ce::registry::Change& change);

  HREGNOTIFY watch_ = nullptr;
  // The backlight's last state and the requests to tell of its changes. A
  // delivery holds it, so a request removes itself only between deliveries.
  ce::Mutex mutex_;
  bool backlightOn_ GUARDED_BY(mutex_);
  std::vector<PowerRequest*> requests_ GUARDED_BY(mutex_);
};

class PowerRequest : public ce::KernelObject {
 public:
  PowerRequest(std::weak_ptr<ce::MsgQueue> queue, DWORD mask, std::shared_ptr<Subscription> subscription)
      : queue_(std::move(queue)), mask_(mask), subscription_(std::move(subscription)) {
    subscription_->Add(this);
  }
  ~PowerRequest() override { subscription_->Remove(this); }
  PowerRequest(const PowerRequest&) = delete;
  PowerRequest& operator=(const PowerRequest&) = delete;

  void Deliver(DWORD message, const std::vector<BYTE>& record) const {
    if ((mask_ & message) == 0) return;
    const auto queue = queue_.lock();
    if (!queue) return;
    const auto fitted = FittedRecord(record, queue->maxMessageSize());
    if (!fitted.empty()) queue->Write(fitted.data(), static_cast<DWORD>(fitted.size()));
  }

 private:
  std::weak_ptr<ce::MsgQueue> queue_;
  const DWORD mask_;
  // Keeps the process's watch running while this request exists.
  std::shared_ptr<Subscription> subscription_;
};

// The process's one subscription, while any request keeps it.
ce::Mutex g_subscriptionMutex;
std::weak_ptr<Subscription> g_subscription GUARDED_BY(g_subscriptionMutex);

std::shared_ptr<Subscription> Subscription::Start(DWORD* error) {
  // Read before the watch starts: a change in between is reported by the
  // watch and compared against this. A stored state that is no state counts
  // as on, as the phone boots with the backlight on.
  CEDEVICE_POWER_STATE state = D0;
  auto subscription = std::make_shared<Subscription>(
      GetDevicePower(ce::kBacklightDevice, POWER_NAME, &state) != ERROR_SUCCESS || BacklightOn(state));
  Subscription* self = subscription.get();
  const HRESULT hr = ce::RegistryWatch(
      HKEY_LOCAL_MACHINE,
      kDeviceStatesKey,
      nullptr,
      [self](HREGNOTIFY, const ce::registry::Change& change) { self->OnChange(change); },
      &subscription->watch_);
  if (FAILED(hr)) {
    *error = ErrorOf(hr);
    return nullptr;
  }
  return subscription;
}

void Subscription::Add(PowerRequest* request) {
  ce::MutexLock lock(mutex_);
  requests_.push_back(request);
}

void Subscription::Remove(PowerRequest* request) {
  ce::MutexLock lock(mutex_);
  std::erase(requests_, request);
}

void Subscription::OnChange(const ce::registry::Change& change) {
  using ce::registry::ChangeKind;
  const bool aboutBacklight =
      change.kind == ChangeKind::KeyDeleted || ce::EqualsIgnoringAsciiCase(change.valueName, ce::kBacklightDevice);
  if (!aboutBacklight || change.kind == ChangeKind::KeyCreated) return;
  CEDEVICE_POWER_STATE state = D0;
  if (change.kind == ChangeKind::ValueSet) {
    DWORD value = 0;
    if (change.type != REG_DWORD || change.data.size() != sizeof value) return;
    std::memcpy(&value, change.data.data(), sizeof value);
    if (!ValidState(value)) return;
    state = static_cast<CEDEVICE_POWER_STATE>(value);
  }
  // Writing to a queue never blocks, so the deliveries may hold the lock.
  ce::MutexLock lock(mutex_);
  if (BacklightOn(state) == backlightOn_) return;
  backlightOn_ = BacklightOn(state);
  const auto record = TransitionRecord(backlightOn_);
  for (const PowerRequest* request : requests_) request->Deliver(PBT_TRANSITION, record);
}

}  // namespace

HANDLE RequestPowerNotifications(HANDLE msgQueue, DWORD flags) {
  auto queue = ce::FindMsgQueue(msgQueue);
  if (!queue) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<Subscription> subscription;
  {
    ce::MutexLock lock(g_subscriptionMutex);
    subscription = g_subscription.lock();
    if (!subscription) {
      DWORD error = ERROR_SUCCESS;
      subscription = Subscription::Start(&error);
      if (!subscription) {
        SetLastError(error);
        return nullptr;
      }
      g_subscription = subscription;
    }
  }
  return ce::AddHandle(std::make_shared<PowerRequest>(queue, flags, std::move(subscription)));
}

DWORD StopPowerNotifications(HANDLE notifications) {
  if (!ce::FindHandleOf<PowerRequest>(notifications) || !ce::RemoveHandle(notifications)) {
    return ERROR_INVALID_HANDLE;
  }
  return ERROR_SUCCESS;
}

DWORD GetDevicePower(const void* device, DWORD deviceFlags, CEDEVICE_POWER_STATE* state) {
  DWORD error = ERROR_SUCCESS;
  const auto name = KnownDevice(device, deviceFlags, &error);
  if (!name) return error;
  if (state == nullptr) return ERROR_INVALID_PARAMETER;
  const std::u16string valueName(*name);
  DWORD value = D0;
  const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kDeviceStatesKey, valueName.c_str(), &value);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    value = D0;
  } else if (hr == E_INVALIDARG || hr == HRESULT_FROM_WIN32(ERROR_MORE_DATA)) {
    return ERROR_INVALID_DATA;  // not a REG_DWORD
  } else if (FAILED(hr)) {
    return ErrorOf(hr);
  }
  if (!ValidState(value)) return ERROR_INVALID_DATA;
  *state = static_cast<CEDEVICE_POWER_STATE>(value);
  return ERROR_SUCCESS;
}

DWORD SetDevicePower(const void* device, DWORD deviceFlags, CEDEVICE_POWER_STATE state) {
  DWORD error = ERROR_SUCCESS;
  const auto name = KnownDevice(device, deviceFlags, &error);
  if (!name) return error;
  if (!ValidState(static_cast<DWORD>(state))) return ERROR_INVALID_PARAMETER;
  const std::u16string valueName(*name);
  const HRESULT hr =
      RegistrySetDWORD(HKEY_LOCAL_MACHINE, kDeviceStatesKey, valueName.c_str(), static_cast<DWORD>(state));
  return SUCCEEDED(hr) ? ERROR_SUCCESS : ErrorOf(hr);
}
