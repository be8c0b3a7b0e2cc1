// Where the message a window procedure is handling came from. A message from
// another process of the device root reached this one over the window link,
// which carries numbers only: a wParam or lParam that would be an address
// here is that process's number and must never be followed. WM_COPYDATA is
// the one exception: the link carried its data word and bytes and hands the
// procedure a record of this process. WM_CREATE, whose lParam only
// CreateWindowExW fills, never reaches a procedure from another process: it
// is answered as the default procedure answers it.
#pragma once

namespace ce {

// Whether the message the calling thread's window procedure is handling now
// came from another process; false outside a window procedure.
bool InMessageFromOtherProcess();

}  // namespace ce
