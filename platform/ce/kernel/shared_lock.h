// A lock kept inside a shared region (file_mapping.h) so that the processes
// of the device take turns over the data beside it. It outlives a holder
// that died: the next taker gets it and the data is whatever the dead holder
// left. Every wait is bounded.
#pragma once

#include <chrono>
#include <cstddef>

namespace ce {

// Room the lock takes at the start of its region.
constexpr size_t kSharedLockSize = 64;

// Makes the lock in a region that is all zeros when new; whoever comes first
// (in any process) initialises it, everyone else finds it ready and leaves it
// alone. False when the area holds something else or its creator did not
// finish within a second.
bool InitializeSharedLock(void* area);

// True once the calling thread holds the lock; false when `timeout` passed
// first or the area was never initialised.
bool EnterSharedLock(void* area, std::chrono::milliseconds timeout);
void LeaveSharedLock(void* area);

}  // namespace ce
