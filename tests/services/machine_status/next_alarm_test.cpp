// GetNextAlarm: the alarm clocks' next ring within a day of the phone's now.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Services::MachineStatus;
using Velora::Services::Time;

// Checks GetNextAlarm over a table of local times and alarm clocks. Each clock is stored under its
// own numbered key as a one-byte on flag, a two-byte minute of the day, and a one-byte day mask,
// and the fake clock is set to the case's local time moved to UTC. The answer must be the earliest
// enabled ring from now up to a day ahead, or false with the output left untouched. Only the hour
// and minute of the result are filled.
constexpr BYTE kMonday = 0x01, kWednesday = 0x04, kThursday = 0x08, kSunday = 0x40;

struct Clock {
  bool on;
  int minutes;
  BYTE days;
};

struct AlarmCase {
  const char* what;
  SYSTEMTIME now;  // the phone's local time; 2026-12-16 is a Wednesday
  std::vector<Clock> clocks;
  std::optional<std::string> expected;  // "HH:MM", or none
};

// wDayOfWeek is left 0; SystemTimeToFileTime ignores it, so the weekday follows from the date
// alone.
constexpr SYSTEMTIME At(uint16_t day, uint16_t hour, uint16_t minute) { return {2026, 12, 0, day, hour, minute, 0, 0}; }

// At 10:00 the 09:00 ring has passed, so Thursday's 07:00, 21 hours on, wins; at 06:00, Thursday's
// 08:00 is 26 hours on and out of range. A 07:00 ring at 07:00 counts. Saturday 23:00 reaches
// Sunday's 07:00 (8 hours) but not Monday's 08:00, and Sunday's bit 0x40 wraps to Monday's 0x01.
const AlarmCase kCases[] = {
    {"later today", At(16, 8, 0), {{true, 7 * 60, kWednesday | kThursday}, {true, 9 * 60, kWednesday}}, "09:00"},
    {"tomorrow before this time of day",
     At(16, 10, 0),
     {{true, 7 * 60, kWednesday | kThursday}, {true, 9 * 60, kWednesday}},
     "07:00"},
    {"earliest of today", At(16, 6, 0), {{true, 7 * 60, kWednesday | kThursday}, {true, 9 * 60, kWednesday}}, "07:00"},
    {"more than a day ahead", At(16, 6, 0), {{true, 8 * 60, kThursday}}, std::nullopt},
    {"every clock off",
     At(16, 6, 0),
     {{false, 7 * 60, kWednesday}, {false, 8 * 60, kWednesday}, {false, 9 * 60, kWednesday}},
     std::nullopt},
    {"empty day mask", At(16, 6, 0), {{true, 7 * 60, 0}}, std::nullopt},
    {"the current minute", At(16, 7, 0), {{true, 7 * 60, kWednesday}}, "07:00"},
    {"saturday night to sunday morning", At(19, 23, 0), {{true, 7 * 60, kSunday}, {true, 8 * 60, kMonday}}, "07:00"},
    {"sunday to monday", At(20, 22, 0), {{true, 6 * 60 + 45, kMonday}}, "06:45"},
    {"a time past the day is passed over",
     At(16, 6, 0),
     {{true, 1500, kWednesday}, {true, 23 * 60, kWednesday}},
     "23:00"},
    {"a negative time is passed over", At(16, 6, 0), {{true, -30, kWednesday | kThursday}}, std::nullopt},
    {"midnight tomorrow", At(16, 6, 0), {{true, 0, kThursday}}, "00:00"},
};

class NextAlarmTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<AlarmCase> {};

void StoreBinary(const std::u16string& key, const char16_t* name, std::vector<BYTE> data) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(handle, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(handle);
}

TEST_P(NextAlarmTest, FindsTheNextRing) {
  const AlarmCase& c = GetParam();
  ce::FakeClock clock;
  FILETIME local = 0, utc = 0;
  // The case time is local, so it is moved to UTC through the device's time zone before it is
  // given to the fake clock.
  ASSERT_TRUE(SystemTimeToFileTime(&c.now, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  clock.SetSystemTime(utc);
  for (size_t i = 0; i < c.clocks.size(); ++i) {
    // Clock i is stored under the single character '0' + i.
    const std::u16string key = u"SOFTWARE\\Microsoft\\Clock\\" + std::u16string(1, char16_t(u'0' + i));
    // Narrowed to 16 bits as two's complement, so -30 is stored as 0xFFE2 and 1500 as 0x05DC, low
    // byte first.
    const auto minutes = static_cast<uint16_t>(static_cast<int16_t>(c.clocks[i].minutes));
    StoreBinary(key, u"AlarmFlags", {BYTE(c.clocks[i].on ? 1 : 0)});
    StoreBinary(key, u"AlarmTime", {BYTE(minutes), BYTE(minutes >> 8)});
    StoreBinary(key, u"AlarmDays", {c.clocks[i].days});
  }
  MachineStatus status;
  Time next;
  // A marker: on a false answer the output must still read 1999.
  next.wYear = 1999;
  const bool found = status.GetNextAlarm(next);
  if (!c.expected) {
    EXPECT_FALSE(found);
    EXPECT_EQ(next.wYear, 1999);
    return;
  }
  ASSERT_TRUE(found);
  const auto twoDigits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  EXPECT_EQ(twoDigits(next.wHour) + ":" + twoDigits(next.wMinute), *c.expected);
  // Only the hour and minute are set; the sum catches any other field left non-zero.
  EXPECT_EQ(next.wYear + next.wMonth + next.wDay + next.wSecond + next.wMilliseconds, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, NextAlarmTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
