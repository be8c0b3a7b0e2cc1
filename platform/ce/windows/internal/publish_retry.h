// What could not be published of this process's windows (its record or its
// socket: a full run/, no descriptor to read its own start ...) is tried
// again once a second, on a thread of its own, until it is: a process at rest
// changes no window, so no change would write it. Once published, the
// thread waits without waking.
#pragma once

namespace ce::detail {

// Runs `publish` on the retry thread about a second from now, unless the
// process is ending; `publish` arms it again while something is still
// unpublished. Where no thread can be had, nothing runs: the process's next
// window change publishes as before. A forked child gets a thread of its own.
void ArmPublishRetry(void (*publish)());

}  // namespace ce::detail
