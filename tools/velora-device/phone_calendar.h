// What the phone's clock and calendar programs publish: the three alarm
// clocks and the all-day, current and next appointments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// phone alarm N HH:MM DAYS | alarm N off
int SetAlarm(const std::vector<std::string>& args, std::ostream& err);
// phone appointment W SUBJECT FROM TO [STATUS] | appointment W clear
int SetAppointment(const std::vector<std::string>& args, std::ostream& err);

}  // namespace velora::device
