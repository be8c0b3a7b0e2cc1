// Icons of the device: a handle stands for a picture file of the phone's file
// system. Handles are 32-bit and device-wide, kept in run/icon-pictures, so that a
// handle one program writes into shared memory names the same icon in
// every other. The same path (compared exactly) always gets the same handle
// on a device root; a handle stays valid while the root lives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/types.h"

struct HICON__;
using HICON = HICON__*;

namespace ce {

// Null, with the last error saying why (ERROR_DISK_FULL for a full run/),
// when run/ cannot hold the table. The file need not exist yet.
HICON IconForPicture(std::u16string_view cePath);
// The picture's CE path; nullopt for a handle the device never gave out.
std::optional<std::u16string> IconPicture(HICON icon);

}  // namespace ce
