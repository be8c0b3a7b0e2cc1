// The readers of the time properties: the clock, the three alarm clocks and
// the appointments.
#pragma once

#include <optional>

#include "foundation/io/registry_key.h"
#include "services/common/time/time.h"
#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

// The current local time; the stored value only reports that it moved.
Time CurrentTimeReader(const BinaryRegistryData& stored);

// Bit 0 of the first byte of "AlarmFlags".
bool AlarmOnReader(const BinaryRegistryData& stored);
// The first byte of "AlarmDays": bit 0 Monday to bit 6 Sunday.
unsigned char AlarmDaysReader(const BinaryRegistryData& stored);
// The minutes after midnight in the first two bytes of "AlarmTime" (signed,
// little-endian); none for shorter data or a count outside one day, which no
// clock can ring at.
std::optional<int> AlarmMinutes(const BinaryRegistryData& stored);
// Those minutes as hour and minute, every other field 0; the all-zero Time
// when there are none.
Time AlarmTimeReader(const BinaryRegistryData& stored);

// The UTC FILETIME in the first eight bytes, as local time; the all-zero Time
// for shorter data.
Time AppointmentTimeReader(const BinaryRegistryData& stored);

// Stored 0 Free, 1 Tentative, 2 Busy, 3 OutOfOffice; anything else None.
BusyStatus::Value BusyStatusReader(const unsigned int& stored);

}  // namespace Velora::Services
