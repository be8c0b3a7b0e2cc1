// The levels of a log line, lowest first. A sink added at a level takes the
// lines at that level and above, so one added at kTrace takes them all. The
// numbers are the ones trace records carry, and the log API takes them as
// plain int32_t.
#pragma once

#include <cstdint>

namespace Velora::Log::Level {

inline constexpr int32_t kTrace = 0;
inline constexpr int32_t kInfo = 1;
inline constexpr int32_t kWarning = 2;
inline constexpr int32_t kError = 3;

}  // namespace Velora::Log::Level
