// A second start's command line, handed to the running shell's window. That
// window may come only later than the second start (a first start on a loaded
// phone, or one held in a debugger, before its window) or go between the
// look-up and the send, so the hand-over looks again until a shell takes the
// text or its wait is over, and then says on the debug channel why none did.
// A look or a send that could not have the descriptors, thread or memory it
// needed reached no shell, and is tried again in the same way.
#pragma once

#include <string_view>

#include "platform/ce/types.h"
#include "platform/ce/windows/windows.h"

namespace Velora {

// The WM_COPYDATA record that carries a command line to the shell's window:
// the text without its terminator. It points into `commandLine`.
COPYDATASTRUCT CommandLineData(std::u16string_view commandLine);

// Waits at most about `waitMs` in all. An empty text is not sent: the
// hand-over only looks for the running shell then. True once a shell's
// window took the text (or, for an empty one, was found). `mutexError` is
// why a start that could not make the single-instance mutex hands its text
// over (0 for a second start), named when no shell took it.
bool HandOverCommandLine(std::u16string_view commandLine, UINT waitMs, DWORD mutexError);

}  // namespace Velora
