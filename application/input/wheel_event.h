// What the navigation library packs into the parameters of its wheel and
// slide messages. The parameters are pointer-sized here but 32 bits on the
// phone: only their low 32 bits carry anything.
#pragma once

#include <cstdint>

#include "foundation/lua/script_object.h"
#include "platform/ce/types.h"

namespace Velora::Services::Navigator {

enum WheelDirection : int32_t {
  WheelDirection_Clockwise = 0,
  WheelDirection_CounterClockwise = 1,
};

// One wheel turn, handed to listeners by value.
struct WheelEvent final : zentrix::IGetScriptObject {
  WheelDirection direction = WheelDirection_Clockwise;
  int32_t speed = 0;
  int32_t startPosition = 0;
  int32_t currentPosition = 0;
  int32_t totalMovement = 0;

  zentrix::SwigScriptObject GetScriptObject() override;
};

// The direction byte of a slide message, as the library numbers it.
enum SlideDirection : int8_t {
  SlideDirection_Right = 0,
  SlideDirection_Down = 2,
  SlideDirection_Left = 4,
  SlideDirection_Up = 6,
};

WheelEvent DecodeWheelMessage(WPARAM wParam, LPARAM lParam);
// Any byte value may arrive; only the four above name a direction.
int8_t DecodeSlideDirection(WPARAM wParam);

}  // namespace Velora::Services::Navigator
