// The phone's local times as velora-device takes and prints them:
// "YYYY-MM-DDTHH:MM[:SS]" in, "YYYY-MM-DD HH:MM:SS" out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/types.h"

namespace velora::device {

// Nullopt for another shape or a date the calendar does not have.
std::optional<SYSTEMTIME> ParseLocalTime(std::string_view word);
// The UTC instant of a local time, by the phone's zone at that date.
std::optional<FILETIME> LocalTimeToUtc(const SYSTEMTIME& local);
// The local time of a UTC instant, by the phone's zone at that date.
std::optional<SYSTEMTIME> UtcToLocalTime(FILETIME utc);

std::string FormatTime(const SYSTEMTIME& time);

}  // namespace velora::device
