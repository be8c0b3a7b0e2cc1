/*
 * Keeps the phone's two clocks, a 32-bit millisecond tick count and a UTC FILETIME counted in
 * 100-ns steps, and converts between FILETIME and calendar dates. Each reading first checks, under
 * g_mutex, whether a fake clock is installed and answers its stored values. Otherwise it reads the
 * host's monotonic or real-time clock, and the real-time reading is moved by the device offset
 * from clock_offset. Every fake advance calls each registered listener after the lock is released.
 */
#include "platform/ce/time/clock.h"

#include <time.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/time/clock_offset.h"

namespace ce {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
constexpr uint64_t kTicksPerMillisecond = 10000;
// One day in 100-ns steps: 86'400'000 ms times 10'000 gives 864'000'000'000.
constexpr uint64_t kTicksPerDay = 24ull * 3600 * 1000 * kTicksPerMillisecond;

// The fake clock: whether one is installed, its readings and who hears of
// its moves.
Mutex g_mutex;
bool g_fake GUARDED_BY(g_mutex) = false;
DWORD g_fakeTicks GUARDED_BY(g_mutex) = 0;
FILETIME g_fakeSystemTime GUARDED_BY(g_mutex) = 0;
std::vector<std::function<void()>> g_listeners GUARDED_BY(g_mutex);

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, because kDays is indexed by month - 1; callers check the range
  // first.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1601 to the given date (proleptic Gregorian calendar).
int64_t DaysSince1601(int year, int month, int day) {
  const int64_t y = year - 1601;
  // y/4 - y/100 + y/400 counts the leap years in [1601, year); this works because 1600 is a
  // multiple of 400. For 1605-01-01, y = 4 gives 1460 + 1 = 1461 days, the one leap day being
  // 1604's.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

// The host's own clock, which the phone's clock stands a device offset from.
FILETIME HostTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Seconds times 10'000'000 plus nanoseconds / 100 turns Unix time into 100-ns steps counted from
  // the FILETIME epoch.
  return kUnixEpochAsFileTime + static_cast<uint64_t>(now.tv_sec) * 10'000'000u +
         static_cast<uint64_t>(now.tv_nsec) / 100u;
}

}  // namespace

FakeClock::FakeClock(DWORD ticks, FILETIME systemTime) {
  MutexLock lock(g_mutex);
  g_fake = true;
  g_fakeTicks = ticks;
  g_fakeSystemTime = systemTime;
}

FakeClock::~FakeClock() {
  MutexLock lock(g_mutex);
  // Only the flag is cleared. The readings and listeners stay, and the next FakeClock overwrites
  // the readings.
  g_fake = false;
}

void FakeClock::Advance(DWORD milliseconds) { AdvanceFakeClock(milliseconds); }

void AdvanceFakeClock(DWORD milliseconds) {
  std::vector<std::function<void()>> listeners;
  {
    MutexLock lock(g_mutex);
    // The tick count wraps at 32 bits; the system time moves 10'000 steps per millisecond.
    g_fakeTicks += milliseconds;
    g_fakeSystemTime += uint64_t{milliseconds} * kTicksPerMillisecond;
    // Listeners are copied here and called after the lock is released, so a listener may read the
    // clock, which takes g_mutex, without deadlocking. A listener added during the calls first
    // runs at the next advance.
    listeners = g_listeners;
  }
  for (const auto& listener : listeners) listener();
}

void FakeClock::SetSystemTime(FILETIME systemTime) {
  MutexLock lock(g_mutex);
  g_fakeSystemTime = systemTime;
}

bool FakeClockInstalled() {
  MutexLock lock(g_mutex);
  return g_fake;
}

void OnFakeClockAdvanced(std::function<void()> listener) {
  MutexLock lock(g_mutex);
  g_listeners.push_back(std::move(listener));
}

FILETIME SystemTimeNow() {
  {
    MutexLock lock(g_mutex);
    if (g_fake) return g_fakeSystemTime;
  }
  // g_mutex is released before the host time and offset are read; ClockOffset takes its own lock.
  return HostTimeNow() + static_cast<uint64_t>(ClockOffset());
}

bool SetSystemTimeNow(FILETIME utc) {
  {
    MutexLock lock(g_mutex);
    if (g_fake) {
      g_fakeSystemTime = utc;
      return true;
    }
  }
  // The offset is the signed distance from host time. A time one minute behind the host wraps as
  // unsigned and casts back to -600'000'000.
  return SetClockOffset(static_cast<int64_t>(utc - HostTimeNow()));
}

}  // namespace ce

DWORD GetTickCount() {
  {
    ce::MutexLock lock(ce::g_mutex);
    if (ce::g_fake) return ce::g_fakeTicks;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The monotonic milliseconds are cut to 32 bits, so the count wraps about every 49.7 days.
  return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                            static_cast<uint64_t>(now.tv_nsec) / 1'000'000u);
}

void Sleep(DWORD milliseconds) {
  if (ce::FakeClockInstalled()) {
    // Under a fake clock nothing waits: the clock moves instead, and its listeners run on this
    // thread before Sleep returns.
    ce::AdvanceFakeClock(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void GetSystemTime(SYSTEMTIME* time) {
  const FILETIME now = ce::SystemTimeNow();
  FileTimeToSystemTime(&now, time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
  if (time == nullptr || fileTime == nullptr) return FALSE;
  const SYSTEMTIME& t = *time;
  // || stops at the first failing test, so DaysInMonth only ever sees a month already known to be
  // 1 to 12.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > ce::DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    return FALSE;
  }
  const int64_t days = ce::DaysSince1601(t.wYear, t.wMonth, t.wDay);
  const uint64_t ms = ((uint64_t{t.wHour} * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  *fileTime = static_cast<uint64_t>(days) * ce::kTicksPerDay + ms * ce::kTicksPerMillisecond;
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
  // Values at or above 2^63 are refused.
  if (fileTime == nullptr || time == nullptr || *fileTime >= 0x8000000000000000ull) return FALSE;
  int64_t days = static_cast<int64_t>(*fileTime / ce::kTicksPerDay);
  const uint64_t msOfDay = (*fileTime % ce::kTicksPerDay) / ce::kTicksPerMillisecond;
  SYSTEMTIME t{};
  // Sunday is 0, so day 0 gives 1, a Monday.
  t.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1 January 1601 was a Monday
  int year = 1601;
  // Whole 400-year cycles first, then years one at a time.
  constexpr int64_t kDaysPer400Years = 146097;
  year += static_cast<int>(days / kDaysPer400Years) * 400;
  // After the 400-year cycles, at most 399 years are stepped through. With days = 365, 1601 is not
  // leap and 0 days remain, giving 1 January 1602.
  days %= kDaysPer400Years;
  while (days >= (ce::IsLeap(year) ? 366 : 365)) days -= ce::IsLeap(year++) ? 366 : 365;
  int month = 1;
  while (days >= ce::DaysInMonth(year, month)) days -= ce::DaysInMonth(year, month++);
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  // days is now zero-based within the month.
  t.wDay = static_cast<uint16_t>(days + 1);
  t.wHour = static_cast<uint16_t>(msOfDay / 3600000);
  t.wMinute = static_cast<uint16_t>(msOfDay / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(msOfDay / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(msOfDay % 1000);
  *time = t;
  return TRUE;
}
