// A line on one of the weather service's log channels, built only when the
// channel takes its level. A service given no channel writes nothing.
#pragma once

#include <cstdint>

#include "foundation/log/log.h"
#include "foundation/log/log_stream.h"

namespace Velora::Services::Weather {

template <class Write>
void LogWeather(const Velora::Log::ScopedLogPtr& log, int32_t level, Write write) {
  if (log && log->IsEnabled(level)) write(*log->CreateStream(level));
}

}  // namespace Velora::Services::Weather
