// Photo-like pictures for the image benchmarks: smooth colour fields with
// fine detail that JPEG has to keep, different for each seed.
#pragma once

#include "platform/imaging/bitmap.h"

namespace velora::bench {

imaging::Bitmap GeneratedPhoto(int seed, int32_t width = 3000, int32_t height = 2000);

}  // namespace velora::bench
