#include "platform/ce/time/time_state.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"

BOOL SetSystemTime(const SYSTEMTIME* utc) {
  FILETIME when = 0;
  if (!SystemTimeToFileTime(utc, &when)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ce::SetSystemTimeNow(when)) {
    SetLastError(ce::ErrorFromErrno(errno));
    return FALSE;
  }
  ce::PublishTimeState();
  return TRUE;
}

namespace ce {
namespace {

constexpr uint64_t kTicksPerMillisecond = 10'000;
constexpr uint64_t kTicksPerMinute = 60'000 * kTicksPerMillisecond;

}  // namespace

bool PublishTimeState() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDateTimeStateKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool written =
      RegSetValueExW(key, kTimeStateValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&local), sizeof local) ==
      ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

struct MinuteTimePublisher::State {
  Mutex mutex;  // the stop request and the count of fake-clock advances
  std::condition_variable_any wake;
  bool stop GUARDED_BY(mutex) = false;
  uint64_t advances GUARDED_BY(mutex) = 0;
  std::thread thread;

  // The minute is taken by the constructor, so that a move of the clock
  // before the thread first runs is seen as one.
  void Run(uint64_t minute) {
    while (WaitForNextMinute(minute)) PublishTimeState();
  }

  // Waits until the clock shows another minute than `minute` (and updates
  // it); false once the publisher is stopping.
  bool WaitForNextMinute(uint64_t& minute) {
    MutexLock lock(mutex);
    while (!stop) {
      // Time is read under the lock an advance's notice takes, so an advance
      // after this read wakes the wait below.
      const FILETIME now = SystemTimeNow();
      if (now / kTicksPerMinute != minute) {
        minute = now / kTicksPerMinute;
        return true;
      }
      if (FakeClockInstalled()) {
        const uint64_t seen = advances;
        while (!stop && advances == seen) wake.wait(mutex);
      } else {
        wake.wait_for(mutex,
                      std::chrono::milliseconds((kTicksPerMinute - now % kTicksPerMinute) / kTicksPerMillisecond + 1));
      }
    }
    return false;
  }
};

MinuteTimePublisher::MinuteTimePublisher() : state_(std::make_shared<State>()) {
  OnFakeClockAdvanced([weak = std::weak_ptr<State>(state_)] {
    if (const auto state = weak.lock()) {
      MutexLock lock(state->mutex);
      ++state->advances;
      state->wake.notify_all();
    }
  });
  state_->thread =
      std::thread([state = state_.get(), minute = SystemTimeNow() / kTicksPerMinute] { state->Run(minute); });
}

MinuteTimePublisher::~MinuteTimePublisher() {
  {
    MutexLock lock(state_->mutex);
    state_->stop = true;
    state_->wake.notify_all();
  }
  state_->thread.join();
}

}  // namespace ce
