#include "platform/nuvex/stage.h"

#include "platform/nuvex/engine.h"

namespace nuvex {

void RenderContext::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  viewport_ = Viewport{x, y, width, height};
}

const Viewport& RenderContext::GetViewport() const { return viewport_; }

bool GLESStage::Initialize(HWND window) {
  if (window == nullptr || !IsEngineInitialized()) return false;
  window_ = window;
  return true;
}

bool GLESStage::IsInitialized() const { return window_ != nullptr; }

HWND GLESStage::GetWindow() const { return window_; }

}  // namespace nuvex
