// The phone's clocks: the tick count (milliseconds since boot, wrapping at
// 32 bits) and the system time (UTC), which is the host's time moved by the
// device's clock offset (clock_offset.h). Tests install a fake clock that only
// moves when they advance it; whatever waits on time is woken then.
#pragma once

#include <functional>

#include "platform/ce/types.h"

DWORD GetTickCount();
// Waits that long; under a fake clock the wait is the clock's own move
// forward by that much (with its listeners told), so that code that waits a
// fixed time runs at once in tests and a listener can end the wait's reason.
void Sleep(DWORD milliseconds);
void GetSystemTime(SYSTEMTIME* time);
// The one conversion between calendar times and FILETIME; an invalid date
// (month 0 or 13, day 31 of April, second 60, year before 1601...) answers FALSE.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);

namespace ce {

// The system time as a FILETIME (UTC).
FILETIME SystemTimeNow();
// Sets the phone's clock: the fake's while one is installed, else the device's
// offset; false when the offset cannot be kept, with errno saying why.
bool SetSystemTimeNow(FILETIME utc);

// While one exists, the tick count and system time are the fake's.
class FakeClock {
 public:
  explicit FakeClock(DWORD ticks = 0, FILETIME systemTime = 0);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  // Moves both clocks forward and wakes whatever waits on time.
  void Advance(DWORD milliseconds);
  void SetSystemTime(FILETIME systemTime);
};

bool FakeClockInstalled();

// Moves an installed fake clock forward, as FakeClock::Advance does.
void AdvanceFakeClock(DWORD milliseconds);

// Called after every advance of a fake clock (message queues re-check their timers).
void OnFakeClockAdvanced(std::function<void()> listener);

}  // namespace ce
