// When a process started, as the kernel counts it (clock ticks since boot):
// with its id, it names one process for good, where an id alone may name a
// later process once the first has ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace ce {

// nullopt when no such process runs: none has the id, or it has ended and
// only waits to be reaped.
std::optional<uint64_t> ProcessStartTime(pid_t pid);

}  // namespace ce
