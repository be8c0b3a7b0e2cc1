// The eight thread priorities a background task may ask for, numbered as the
// phone's levels from the most urgent down. Normal is what a thread has
// anyway and is never applied.
#pragma once

#include <cstdint>

namespace Velora::IO {

struct TaskPriority {
  enum Value : int32_t {
    TimeCritical = 0,
    Highest = 1,
    AboveNormal = 2,
    Normal = 3,
    BelowNormal = 4,
    Lowest = 5,
    AboveIdle = 6,
    Idle = 7,
  };
};

}  // namespace Velora::IO
