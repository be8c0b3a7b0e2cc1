// URLs in log lines: always the form with the password masked, so that a
// log file never holds a credential.
#pragma once

#include "foundation/log/log_stream.h"
#include "foundation/url/url.h"

namespace zentrix {

Velora::Log::LogStream& operator<<(Velora::Log::LogStream& stream, const URL& url);

}  // namespace zentrix
