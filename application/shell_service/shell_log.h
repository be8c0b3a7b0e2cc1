// The shell service's log channel, "Shell": the application gives it at its
// construction and takes it back at its end. Every line goes at level 0,
// and only while the channel takes that level.
#pragma once

#include <string_view>

#include "foundation/log/log.h"

namespace Velora::Services {

// Null: the service writes nothing.
void SetShellLog(Log::ScopedLogPtr log);

void WriteShellLine(std::u16string_view text);
// "[Velora][Shell][TICKS] " and then the text.
void WriteTimedShellLine(std::u16string_view text);

}  // namespace Velora::Services
