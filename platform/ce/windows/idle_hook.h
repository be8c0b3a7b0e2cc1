// A thread's idle moment: its GetMessageW has found nothing to hand out and
// is about to wait. Tests use it to end a message loop once the loop has gone
// quiet, without guessing how long that takes.
#pragma once

#include <functional>

namespace ce {

// For the calling thread; an empty hook removes it. The hook may post
// messages (PostQuitMessage included): GetMessageW looks again after it.
void SetIdleHook(std::function<void()> hook);

namespace detail {

// Runs the calling thread's hook; false when it has none.
bool RunIdleHook();

}  // namespace detail
}  // namespace ce
