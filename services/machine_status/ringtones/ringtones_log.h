// The channel "veloramain" as the ring-tone manager writes to it.
#pragma once

#include "foundation/log/service_log.h"

namespace Velora::Services::Ringtones {

Velora::Log::ServiceLog& RingtonesLog();

}  // namespace Velora::Services::Ringtones
