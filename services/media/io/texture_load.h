// Loading one picture file into a fresh engine image for a texture, on a
// worker or a task's thread: the decode, the optional texture sizing and the
// part of the texture the picture covers. The loaders hand the result to
// the UI thread, which swaps it in just before OnComplete.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/image.h"
#include "platform/nuvex/rect.h"

namespace Velora::IO {

// Pictures this large on a side go through the imaging decoder, which fits
// them into its 512 × 512 box; smaller ones through the engine's own loader.
enum class LargeFrom {
  Side512,      // a side of 512 or more (the pool's loader)
  SideOver512,  // a side of 513 or more (the music loader)
};

struct TextureRequest {
  Velora::string path;
  bool rescale = false;  // scale the picture to power-of-two sides
  bool resize = false;   // put it on a power-of-two canvas instead; wins over rescale
  bool useImagingFactory = false;
};

struct TextureLoad {
  nuvex::Image image;
  nuvex::RectF coords;  // {0, 0, u, v} in 16.16
};

// 1 with `out` filled, 0 on any failure. `cancelled`, when given, is asked
// before the work and again before the texture sizing.
int LoadTexture(const TextureRequest& request, LargeFrom rule, TextureLoad& out,
                const std::function<bool()>& cancelled = {});

// A CE path a script may load from or write to: not empty, and inside the
// device's file system.
bool IsUsablePath(const Velora::string& path);

}  // namespace Velora::IO
