// How far the phone's clock stands from the host's, in 100-ns steps. Setting
// the phone's time moves this offset, never the host's clock. It is kept on
// the device root in the file "clock" (8 bytes), mapped shared by every
// process on the root, so that a time set by one program is every program's
// time at once; a root without the file has the host's time.
#pragma once

#include <cstdint>

namespace ce {

int64_t ClockOffset();
// Creates the file when the device root has none; false when it cannot, with
// errno saying why (EROFS on a read-only root, ENOSPC on a full disk).
bool SetClockOffset(int64_t offset);

}  // namespace ce
