#include "application/input/wheel_event.h"

#include "swig/runtime/binding_types.h"

namespace Velora::Services::Navigator {

namespace {

// The library marks a clockwise turn with this value in the high byte of the
// low word of wParam; any other value turns the other way.
constexpr uint32_t kClockwiseMark = 8;

uint32_t Byte(uint32_t word, int index) { return (word >> (index * 8)) & 0xFFu; }

}  // namespace

zentrix::SwigScriptObject WheelEvent::GetScriptObject() { return {velora::swig::TypeOf<WheelEvent>(), this, false}; }

WheelEvent DecodeWheelMessage(WPARAM wParam, LPARAM lParam) {
  const auto w = static_cast<uint32_t>(wParam);
  const auto l = static_cast<uint32_t>(lParam);
  WheelEvent wheel;
  wheel.direction = Byte(w, 1) == kClockwiseMark ? WheelDirection_Clockwise : WheelDirection_CounterClockwise;
  wheel.speed = static_cast<int32_t>(Byte(w, 0));
  wheel.startPosition = static_cast<int32_t>(Byte(l, 0));
  wheel.currentPosition = static_cast<int32_t>(Byte(l, 1));
  wheel.totalMovement = static_cast<int16_t>(static_cast<uint16_t>(l >> 16));
  return wheel;
}

int8_t DecodeSlideDirection(WPARAM wParam) {
  return static_cast<int8_t>(static_cast<uint8_t>(Byte(static_cast<uint32_t>(wParam), 1)));
}

}  // namespace Velora::Services::Navigator
