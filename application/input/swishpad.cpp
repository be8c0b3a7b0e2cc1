/*
 * Detects flicks from the distance between a pen-down and its pen-up, and only the pen-up can
 * consume a message. With both directions off, nothing is recorded or consumed. A taken flick
 * fires its direction event and then OnSwipeComplete.
 */
#include "application/input/swishpad.h"

#include <cstdlib>
#include <utility>

#include "platform/ce/windows/windows.h"

namespace Velora::Services::Swishpad {

Swishpad::Swishpad(Log::ScopedLogPtr log) : m_log(std::move(log)) {}

bool Swishpad::ProcessPen(UINT message, int32_t x, int32_t y) {
  if (!m_verticalEnabled && !m_horizontalEnabled) return false;
  switch (message) {
    case WM_LBUTTONDOWN:
      m_startX = x;
      m_startY = y;
      return false;
    case WM_LBUTTONUP: return ProcessPenUp(x, y);
    default:
      // Moves and double clicks belong to the engine, flick or not.
      return false;
  }
}

void Swishpad::DisableAll() {
  m_verticalEnabled = false;
  m_horizontalEnabled = false;
}

bool Swishpad::ProcessPenUp(int32_t x, int32_t y) {
  // Distances in 64 bits: client coordinates far apart must not overflow.
  const int64_t dx = static_cast<int64_t>(m_startX) - x;
  const int64_t dy = static_cast<int64_t>(m_startY) - y;
  const int64_t width = std::llabs(dx);
  const int64_t height = std::llabs(dy);
  // A stroke whose height is not above its width can only be horizontal. E.g. down at (10,10), up
  // at (150,40): dx = -140, width 140 > 100, height 30, so OnLeft is offered with the
  // left-to-right code.
  if (m_horizontalEnabled && width > kHorizontalThreshold && height <= width) {
    const bool taken =
        dx < 0 ? Offer(OnLeft, FlickCode_LeftToRight, x, y) : Offer(OnRight, FlickCode_RightToLeft, x, y);
    if (taken) return true;
  }
  if (m_verticalEnabled && height > kVerticalThreshold && height > width) {
    // dy < 0 means y grew from pen-down to pen-up, which offers OnDown.
    return dy < 0 ? Offer(OnDown, FlickCode_Down, x, y) : Offer(OnUp, FlickCode_Up, x, y);
  }
  return false;
}

bool Swishpad::Offer(zentrix::event<void(out_param<bool>*)>& direction, FlickCode code, int32_t x, int32_t y) {
  bool handled = false;
  out_param<bool> handledParam(handled);
  direction.Fire(&handledParam);
  // A flick nobody takes is neither consumed nor reported as complete.
  if (!handled) return false;
  OnSwipeComplete.Fire(code, x, y);
  return true;
}

}  // namespace Velora::Services::Swishpad
