// The end of a companion's start (companion_start.h). Its starter reads the
// companion's output and error until the ready line and then returns while
// the companion lives on, so the companion must let go of that pipe: a
// caller's `out=$(velora-device window open X)` would otherwise wait for X's
// program to end.
#pragma once

#include <string>

namespace velora::device {

// In run/: what every companion writes once it is ready, its debug lines
// among them.
inline constexpr char kCompanionLog[] = "companions.log";

// Once the device's other programs can reach this process's windows, prints
// the ready line and sends standard output and error to the log (nowhere
// when the log cannot be opened) and true. False, having said why on
// standard error for the starter to pass on, when they cannot reach them or
// the output has nowhere to go; the companion then ends.
bool AnnounceReady(const std::string& program);

}  // namespace velora::device
