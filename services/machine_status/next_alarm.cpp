// MachineStatus::GetNextAlarm: which of the three alarm clocks rings next,
// within the coming day.
#include <optional>

#include "foundation/base/text_exception.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services {
namespace {

constexpr size_t kFirstClockRow = 18;

// The day-mask bit of each day of the week, Sunday first.
constexpr unsigned char kDayBits[] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

struct Alarm {
  int minutes;  // after midnight
  unsigned char days;
};

}  // namespace

bool MachineStatus::GetNextAlarm(Time& next) {
  const Time now = Time::GetNow();
  if (now.wDayOfWeek > 6) throw TextException("Unexpected day of week.");
  const unsigned char today = kDayBits[now.wDayOfWeek];
  const unsigned char tomorrow = kDayBits[(now.wDayOfWeek + 1) % 7];
  const int nowMinutes = now.wHour * 60 + now.wMinute;

  const BinaryBool* const on[] = {&AlarmOn_0, &AlarmOn_1, &AlarmOn_2};
  const BinaryByte* const days[] = {&AlarmDays_0, &AlarmDays_1, &AlarmDays_2};
  std::optional<Alarm> alarms[3];
  bool laterToday = false;
  for (size_t clock = 0; clock < 3; ++clock) {
    if (!on[clock]->GetValue()) continue;
    // The stored minutes, not the property's Time: a clock set to no time
    // of day reads as midnight there, and must not ring at midnight.
    BinaryRegistryData stored;
    if (!Key(kFirstClockRow + clock)->ReadBinary(u"AlarmTime", stored)) stored = BinaryRegistryData();
    const auto minutes = AlarmMinutes(stored);
    if (!minutes) continue;
    alarms[clock] = Alarm{*minutes, days[clock]->GetValue()};
    if ((alarms[clock]->days & today) != 0 && *minutes >= nowMinutes) laterToday = true;
  }

  std::optional<int> earliest;
  for (const auto& alarm : alarms) {
    if (!alarm) continue;
    const bool candidate = laterToday ? (alarm->days & today) != 0 && alarm->minutes >= nowMinutes
                                      : (alarm->days & tomorrow) != 0 && alarm->minutes <= nowMinutes;
    if (candidate && (!earliest || alarm->minutes <= *earliest)) earliest = alarm->minutes;
  }
  if (!earliest) return false;
  next = Time();
  next.wHour = static_cast<uint16_t>(*earliest / 60);
  next.wMinute = static_cast<uint16_t>(*earliest % 60);
  return true;
}

}  // namespace Velora::Services
