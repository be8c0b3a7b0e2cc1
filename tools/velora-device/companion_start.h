// Starting a companion program of the device tool: its path, --device and
// the device root, then the words; it runs in a session of its own, with none
// of the caller's descriptors but its output and error (a pipe to this
// command until it is ready), and is awaited until it prints its ready line.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// How long a companion may take to come up, or to go when asked.
inline constexpr auto kCompanionStartWait = std::chrono::seconds(10);

// kExitOk once it is ready (what it said before is passed on to `err`); a
// failure otherwise: `stalled` and the companion's last line as the message
// when it ends or stays silent (kCompanionStartWait and `longer`), and it is
// then killed. It lets go of its output and error once ready
// (companion_ready.h).
int StartUntilReady(const std::string& program, const std::vector<std::string>& words, std::ostream& err,
                    const std::string& stalled, std::chrono::milliseconds longer = {});

}  // namespace velora::device
