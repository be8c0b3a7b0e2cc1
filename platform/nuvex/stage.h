// The drawing side of the engine. Nothing is drawn on Linux: the stage only
// has to be set up for a window before a movie renders frames on it, and the
// render context carries the viewport that the program chooses.
#pragma once

#include <cstdint>

#include "platform/ce/types.h"

namespace nuvex {

struct Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const Viewport&) const = default;
};

class RenderContext {
 public:
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  const Viewport& GetViewport() const;

 private:
  Viewport viewport_;
};

class GLESStage {
 public:
  // False for a null window and before the engine is initialised.
  bool Initialize(HWND window);
  bool IsInitialized() const;
  HWND GetWindow() const;

 private:
  HWND window_ = nullptr;
};

}  // namespace nuvex
