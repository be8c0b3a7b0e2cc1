// How the velora program ends on SIGINT and SIGTERM: as a close from a
// companion program would, with the close pair posted to the shell's window,
// so that the shell ends through its own close path with its own exit code.
// A UI thread that never reads the close (a script looping forever) must not
// keep the process alive: a second signal, or the close left unanswered for
// five seconds after it was posted, ends the process at once with
// kUnansweredCloseStatus and one line on "veloramain". A signal that comes
// before the window is made is posted once it is.
#pragma once

#include <signal.h>

namespace Velora::Program {

// Apart from the shell's 0, the unusable device root's 2, the damaged movie's
// 3, the full disk's 4 and the filter's exception codes.
constexpr int kUnansweredCloseStatus = 1;

// Waits for the signals on the calling thread: they must be blocked in every
// thread of the process.
void CloseOnSignals(sigset_t signals);

}  // namespace Velora::Program
