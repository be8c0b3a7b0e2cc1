// The log channel a mail store, its results and the account database write
// to: the one their creator hands them, which may be none.
#pragma once

#include <cstdint>

#include "foundation/log/log.h"
#include "foundation/log/log_stream.h"

namespace Velora::database {

// A line on the channel, built only when there is one and it takes the level.
template <class Write>
void WriteMailLog(const Velora::Log::ScopedLogPtr& log, int32_t level, Write write) {
  if (log && log->IsEnabled(level)) write(*log->CreateStream(level));
}

inline void WriteMailLog(const Velora::Log::ScopedLogPtr& log, int32_t level, const char16_t* text) {
  WriteMailLog(log, level, [text](Velora::Log::LogStream& line) { line << text; });
}

}  // namespace Velora::database
