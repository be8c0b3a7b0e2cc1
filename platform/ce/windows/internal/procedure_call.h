// Every call of a window procedure goes through here, so that the procedure
// can tell a message of another process from one of its own
// (message_origin.h), also while it sends itself messages.
#pragma once

#include "platform/ce/windows/windows.h"

namespace ce::detail {

LRESULT CallWindowProcedure(WNDPROC procedure, const MSG& message, bool fromOtherProcess);

// The message queue notes each message GetMessageW or PeekMessageW takes, so
// that DispatchMessageW knows the origin of a posted message it is handed.
void NoteTakenFromOtherProcess(const MSG& message);
void NoteTakenFromThisProcess();
bool TakenFromOtherProcess(const MSG& message);

}  // namespace ce::detail
