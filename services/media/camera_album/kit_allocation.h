// The program's allocator as the imaging kit's two hooks.
#pragma once

#include "platform/imaging_kit/kit_types.h"

namespace Velora::Services::CameraAlbum {

// allocate(n) gives n rounded down to a multiple of four plus four bytes, the
// last 32-bit word zeroed (the kit reads up to it); null, logged, when the
// allocator throws. release(null) does nothing.
imaging_kit::AllocationHooks ProgramAllocationHooks();

}  // namespace Velora::Services::CameraAlbum
