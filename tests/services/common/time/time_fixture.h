// A phone whose clock stands still at a chosen instant, in the sample
// device's zone (UTC+1 with European summer time), with a twelve-hour clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ce/locale.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_zone.h"
#include "services/common/time/time.h"

namespace velora_test {

inline Velora::Services::Time At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
                                 uint16_t second = 0, uint16_t millisecond = 0) {
  return Velora::Services::Time(SYSTEMTIME{year, month, 0, day, hour, minute, second, millisecond});
}

inline std::string Text(const SYSTEMTIME& t) {
  char text[48];
  snprintf(text,
           sizeof text,
           "%04u-%02u-%02u %02u:%02u:%02u.%03u",
           t.wYear,
           t.wMonth,
           t.wDay,
           t.wHour,
           t.wMinute,
           t.wSecond,
           t.wMilliseconds);
  return text;
}

class PhoneClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const TIME_ZONE_INFORMATION zone = ce::DefaultTimeZone();
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    UseTwelveHourClock();
  }
  void TearDown() override { UseTwelveHourClock(); }

  static void UseTwelveHourClock() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, u"h:mm:ss tt"); }
  static void UseTwentyFourHourClock() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, u"HH:mm:ss"); }

  // Sets the system clock (UTC).
  void SetUtcNow(const Velora::Services::Time& utc) { clock_.SetSystemTime(utc.GetFileTimeInt64()); }

  ce::FakeClock clock_;
};

}  // namespace velora_test
