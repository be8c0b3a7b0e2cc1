// Turns a pen stroke into a flick in one of four directions. The window
// procedure offers every pen message here before the engine sees it; a flick
// that a listener takes is consumed and reported as a completed swipe.
#pragma once

#include <cstdint>

#include "foundation/events/event.h"
#include "foundation/lists/out_param.h"
#include "foundation/log/log.h"
#include "platform/ce/types.h"

namespace Velora::Services::Swishpad {

// The codes a completed swipe reports, one per direction.
enum FlickCode : uint32_t {
  FlickCode_Down = 228,
  FlickCode_Up = 229,
  FlickCode_RightToLeft = 230,
  FlickCode_LeftToRight = 231,
};

class Swishpad {
 public:
  // Strictly more than this many pixels makes a flick.
  static constexpr int32_t kHorizontalThreshold = 100;
  static constexpr int32_t kVerticalThreshold = 50;

  explicit Swishpad(Log::ScopedLogPtr log);

  // A listener sets handled to take the flick.
  zentrix::event<void(out_param<bool>*)> OnUp;
  zentrix::event<void(out_param<bool>*)> OnDown;
  zentrix::event<void(out_param<bool>*)> OnLeft;
  zentrix::event<void(out_param<bool>*)> OnRight;
  // (flick code, x, y) of the pen-up of a flick that was taken.
  zentrix::event<void(uint32_t, int32_t, int32_t)> OnSwipeComplete;

  // True when the stroke ending here was taken as a flick: the caller then
  // keeps the message from the engine.
  bool ProcessPen(UINT message, int32_t x, int32_t y);
  void DisableAll();

  bool GetVerticalEnabled() const { return m_verticalEnabled; }
  void SetVerticalEnabled(bool enabled) { m_verticalEnabled = enabled; }
  bool GetHorizontalEnabled() const { return m_horizontalEnabled; }
  void SetHorizontalEnabled(bool enabled) { m_horizontalEnabled = enabled; }

 private:
  bool ProcessPenUp(int32_t x, int32_t y);
  bool Offer(zentrix::event<void(out_param<bool>*)>& direction, FlickCode code, int32_t x, int32_t y);

  Log::ScopedLogPtr m_log;
  bool m_verticalEnabled = true;
  bool m_horizontalEnabled = true;
  int32_t m_startX = 0;
  int32_t m_startY = 0;
};

}  // namespace Velora::Services::Swishpad
