// A city's forecast download as the store publishes it: the integer
// "Weather.DownloadStatus." followed by the city's provider code, in memory
// (Lifetime_Application); a value never set reads as Idle. It runs Idle,
// Queued, Downloading (held across retries), then Downloaded and at once Idle
// again, or Failed, which stays until the city's next request.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::Services::Weather {

struct DownloadState {
  enum Value : int32_t {
    Idle = 0,
    Queued = 1,
    Downloading = 2,
    Downloaded = 3,
    Failed = 4,
  };
};

inline Velora::string DownloadStateName(const Velora::string& code) { return u"Weather.DownloadStatus." + code; }

}  // namespace Velora::Services::Weather
