/*
 * Serves the radio interface in-process: RIL_Initialize builds a RilHandle that owns a
 * CallbackThread, and every answer or notification for that handle is posted to that thread
 * instead of running on the caller's. Commands read their test failures, results and delays from
 * values under kRadioInterfaceKey at call time, and number themselves from the handle's own
 * counter. Broadcasts arrive through a registry change notice on "Broadcast", which OnBroadcast
 * filters by the handle's classes before posting. RIL_Deinitialize closes that notice before
 * stopping the thread, because OnBroadcast uses handle->thread.
 */
#include "platform/ril/ril.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/phone/sim.h"

namespace {

constexpr char16_t kPhoneStateKey[] = u"System\\State\\Phone";
constexpr DWORD kDataOffCommand[] = {1337, 1};

// The callbacks of one handle, run in order on its own thread.
class CallbackThread {
 public:
  // thread_ is declared last, so the mutex, condition variable and queue that Run uses are built
  // before the thread starts.
  CallbackThread() : thread_([this] { Run(); }) {}

  // Runs no earlier than `delay` from now and after everything posted before.
  void Post(std::function<void()> callback, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(Queued{std::chrono::steady_clock::now() + delay, std::move(callback)});
    }
    wake_.notify_one();
  }

  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  // From another thread: drops what is queued and joins. From a callback:
  // the thread ends after it and frees itself.
  static void Stop(std::unique_ptr<CallbackThread> self) {
    {
      std::lock_guard lock(self->mutex_);
      self->stopping_ = true;
    }
    self->wake_.notify_one();
    // Joining from a callback would wait on itself, so the thread is detached and keeps its own
    // object alive in selfOwned_ until Run returns.
    if (self->IsCurrent()) {
      self->thread_.detach();
      self->selfOwned_ = std::move(self);
      return;
    }
    // Callbacks still queued, even ones already due, never run: Run breaks on stopping_, and the
    // queue goes with self when this returns.
    self->thread_.join();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Only the front item's due time is waited on, so items run in posting order: an undelayed
      // Post behind one due in 500 ms also waits those 500 ms.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      // A delayed answer: a stop during the wait drops it.
      if (wake_.wait_until(lock, queue_.front().due, [this] { return stopping_; })) break;
      std::function<void()> callback = std::move(queue_.front().callback);
      queue_.pop_front();
      // The lock is released around the callback, so a callback may Post or Stop on its own thread
      // without blocking on mutex_.
      lock.unlock();
      callback();
      lock.lock();
    }
    lock.unlock();
    // Set only when stopped from a callback of this thread: nobody else holds it.
    std::unique_ptr<CallbackThread> self = std::move(selfOwned_);
  }

  struct Queued {
    std::chrono::steady_clock::time_point due;
    std::function<void()> callback;
  };

  std::mutex mutex_;  // guards queue_ and stopping_
  std::condition_variable wake_;
  std::deque<Queued> queue_;
  bool stopping_ = false;
  std::unique_ptr<CallbackThread> selfOwned_;
  std::thread thread_;
};

// A missing value, or one that is not a failing HRESULT such as 0 or 1, gives S_OK. A value with
// the high bit set, such as 0x80004005, is returned unchanged.
HRESULT StoredFailure(const char16_t* name) {
  DWORD value = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, name, &value))) return S_OK;
  const HRESULT failure = static_cast<HRESULT>(value);
  return FAILED(failure) ? failure : S_OK;
}

}  // namespace

struct RilHandle {
  RILRESULTCALLBACK result = nullptr;
  RILNOTIFYCALLBACK notify = nullptr;
  DWORD classes = 0;
  DWORD param = 0;
  HREGNOTIFY broadcasts = nullptr;
  std::unique_ptr<CallbackThread> thread = std::make_unique<CallbackThread>();
  // Counts commands for this handle only. The first command answers 1 and the next 2, so a
  // positive return tells an id apart from a failing HRESULT.
  std::atomic<HRESULT> lastCommand{0};
};

namespace {

// RIL_NOTIFY_BROADCAST has class 0x80000000, so RIL_NCLASS_ALL (0x80FF0000) wants it and classes 0
// does not. A handle without a notify callback wants nothing.
bool Wants(const RilHandle& handle, DWORD code) {
  const DWORD codeClass = code & 0xFFFF0000u;
  return handle.notify != nullptr && (handle.classes & codeClass) == codeClass;
}

void OnBroadcast(HREGNOTIFY, void* userData, const BYTE* data, DWORD size) {
  auto* handle = static_cast<RilHandle*>(userData);
  if (data == nullptr || !Wants(*handle, RIL_NOTIFY_BROADCAST)) return;
  std::vector<BYTE> text(data, data + size);
  handle->thread->Post([handle, text = std::move(text)] {
    handle->notify(RIL_NOTIFY_BROADCAST, text.data(), static_cast<DWORD>(text.size()), handle->param);
  });
}

}  // namespace

HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify, DWORD notificationClasses,
                       DWORD param, HRIL* handle) {
  if (handle == nullptr) return E_POINTER;
  *handle = nullptr;
  if (index != 1) return E_INVALIDARG;
  if (const HRESULT absent = StoredFailure(u"Absent"); FAILED(absent)) return absent;
  if (const HRESULT failure = StoredFailure(u"InitializeError"); FAILED(failure)) return failure;
  auto opened = std::make_unique<RilHandle>();
  opened->result = result;
  opened->notify = notify;
  opened->classes = notificationClasses;
  opened->param = param;
  const HRESULT hr = RegistryNotifyCallback(
      HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Broadcast", &OnBroadcast, opened.get(), nullptr, &opened->broadcasts);
  if (FAILED(hr)) {
    CallbackThread::Stop(std::move(opened->thread));
    return hr;
  }
  *handle = opened.release();
  ce::AppendJournalLine(u"radio open");
  return S_OK;
}

HRESULT RIL_DevSpecific(HRIL handle, const BYTE* params, DWORD size) {
  if (handle == nullptr || (params == nullptr && size != 0)) return E_INVALIDARG;
  if (const HRESULT failure = StoredFailure(u"CommandError"); FAILED(failure)) return failure;
  HRESULT outcome = S_OK;
  if (size == sizeof kDataOffCommand && std::memcmp(params, kDataOffCommand, size) == 0) {
    outcome = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"DataServicesDisabled", 1);
  }
  const HRESULT commandId = handle->lastCommand.fetch_add(1) + 1;
  if (handle->result != nullptr) {
    handle->thread->Post([handle, commandId, outcome] {
      handle->result(SUCCEEDED(outcome) ? RIL_RESULT_OK : RIL_RESULT_ERROR, commandId, nullptr, 0, handle->param);
    });
  }
  // The id is taken and the result posted even when the registry write fails: the caller gets the
  // failure, and the callback gets RIL_RESULT_ERROR.
  return FAILED(outcome) ? outcome : commandId;
}

HRESULT RIL_GetUserIdentity(HRIL handle) {
  if (handle == nullptr) return E_INVALIDARG;
  if (const HRESULT failure = StoredFailure(u"IdentityError"); FAILED(failure)) return failure;
  DWORD code = RIL_RESULT_OK;
  // Read failures are ignored. Without "IdentityResult" the code stays RIL_RESULT_OK, and without
  // "IdentityDelayMs" the answer is posted with no delay.
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"IdentityResult", &code);
  DWORD delayMs = 0;
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"IdentityDelayMs", &delayMs);
  const HRESULT commandId = handle->lastCommand.fetch_add(1) + 1;
  if (handle->result != nullptr) {
    // The identity is read here, at the call, not when the delayed answer runs.
    const std::string identity = code == RIL_RESULT_OK ? ce::SimSubscriberIdentity() : std::string();
    handle->thread->Post(
        [handle, commandId, code, identity] {
          handle->result(code, commandId, identity.data(), static_cast<DWORD>(identity.size()), handle->param);
        },
        std::chrono::milliseconds(delayMs));
  }
  return commandId;
}

HRESULT RIL_Deinitialize(HRIL handle) {
  if (handle == nullptr) return E_INVALIDARG;
  RegistryCloseNotification(handle->broadcasts);
  // From another thread this joins and drops queued callbacks. From a callback of this handle it
  // returns at once, and the thread frees itself after that callback.
  CallbackThread::Stop(std::move(handle->thread));
  delete handle;
  ce::AppendJournalLine(u"radio close");
  return S_OK;
}

HRESULT RIL_SendBroadcast(std::u16string_view text) {
  // The copy supplies the terminator that a string_view need not have.
  const std::u16string terminated(text);
  return RegistrySetString(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Broadcast", terminated.c_str());
}
