/*
 * Registers the input services for scripts: the navigator with its mode setter and its swipe and
 * wheel events, the wheel event record, and the flick detector with its axis switches and
 * direction events. The wheel direction and navigator mode enumerations are registered too. The
 * wheel event has no methods. Each of its fields becomes a read-write attribute, built by
 * WheelField from templated accessors over a pointer to the member. The exception is
 * totalMovement, which goes through its own narrowing pair.
 */
#include "application/swig/input_bindings.h"

#include "application/input/navigator.h"
#include "application/input/swishpad.h"
#include "application/input/wheel_event.h"

namespace Velora::bindings {
namespace {

using Services::Navigator::Navigator;
using Services::Navigator::WheelDirection;
using Services::Navigator::WheelEvent;
using Services::Swishpad::Swishpad;
using velora::swig::Function;

// Every field of a wheel event is readable and writable.
template <auto Field>
auto ReadField(WheelEvent& wheel) {
  // Field is a pointer to a data member of WheelEvent; the value is returned by copy in that
  // member's own type.
  return wheel.*Field;
}
template <auto Field>
void WriteField(WheelEvent& wheel, std::remove_cvref_t<decltype(std::declval<WheelEvent&>().*Field)> value) {
  wheel.*Field = value;
}

// The movement is an unsigned 16-bit count: what is written is cut to it.
uint16_t ReadMovement(WheelEvent& wheel) { return static_cast<uint16_t>(wheel.totalMovement); }
// The cast keeps the value modulo 65536; for example, writing 70000 stores 4464.
void WriteMovement(WheelEvent& wheel, uint32_t movement) { wheel.totalMovement = static_cast<uint16_t>(movement); }

template <auto Field>
void WheelField(velora::swig::ClassBuilder<WheelEvent>& wheel, const char* name) {
  // Each call instantiates a getter and setter pair for one member pointer and registers them
  // under the given name.
  wheel.Attribute(name, Function<&ReadField<Field>>, Function<&WriteField<Field>>);
}

}  // namespace

void DeclareInputClasses(velora::swig::Module& module) {
  module.Class<Navigator>("Navigator", "Velora::Services::Navigator::Navigator")
      .Method<&Navigator::SetMode>("SetMode")
      .Event<&Navigator::OnSwipeUp>("OnSwipeUp")
      .Event<&Navigator::OnSwipeDown>("OnSwipeDown")
      .Event<&Navigator::OnSwipeLeft>("OnSwipeLeft")
      .Event<&Navigator::OnSwipeRight>("OnSwipeRight")
      .Event<&Navigator::OnWheel>("OnWheel")
      .Event<&Navigator::OnWheelEnd>("OnWheelEnd");
  // The builder is held in a variable because the attributes below are added in separate
  // statements, not in one chain.
  auto wheel = module.Class<WheelEvent>("WheelEvent", "Velora::Services::Navigator::WheelEvent");
  WheelField<&WheelEvent::direction>(wheel, "direction");
  WheelField<&WheelEvent::speed>(wheel, "speed");
  WheelField<&WheelEvent::startPosition>(wheel, "startPosition");
  WheelField<&WheelEvent::currentPosition>(wheel, "currentPosition");
  // totalMovement does not use WheelField, so reads and writes both pass through the 16-bit cast.
  wheel.Attribute("totalMovement", Function<&ReadMovement>, Function<&WriteMovement>);
  module.Class<Swishpad>("Swishpad", "Velora::Services::Swishpad::Swishpad")
      .Method<&Swishpad::DisableAll>("DisableAll")
      .Method<&Swishpad::GetVerticalEnabled>("GetVerticalEnabled")
      .Method<&Swishpad::SetVerticalEnabled>("SetVerticalEnabled")
      .Attribute<&Swishpad::GetVerticalEnabled, &Swishpad::SetVerticalEnabled>("VerticalEnabled")
      .Method<&Swishpad::GetHorizontalEnabled>("GetHorizontalEnabled")
      .Method<&Swishpad::SetHorizontalEnabled>("SetHorizontalEnabled")
      .Attribute<&Swishpad::GetHorizontalEnabled, &Swishpad::SetHorizontalEnabled>("HorizontalEnabled")
      .Event<&Swishpad::OnUp>("OnUp")
      .Event<&Swishpad::OnDown>("OnDown")
      .Event<&Swishpad::OnLeft>("OnLeft")
      .Event<&Swishpad::OnRight>("OnRight");
  // Each enumeration maps the script-visible names to the native constants.
  module.Enumeration<WheelDirection>("WheelDirection",
                                     "Velora::Services::Navigator::WheelDirection",
                                     {{"Clockwise", Services::Navigator::WheelDirection_Clockwise},
                                      {"CounterClockwise", Services::Navigator::WheelDirection_CounterClockwise}});
  module.Enumeration<Services::Navigator::NavigatorMode>(
      "NavigatorMode",
      "Velora::Services::Navigator::NavigatorMode",
      {{"VerticalSwipe", Services::Navigator::NavigatorMode_VerticalSwipe},
       {"HorizontalSwipe", Services::Navigator::NavigatorMode_HorizontalSwipe},
       {"Wheel", Services::Navigator::NavigatorMode_Wheel}});
}

}  // namespace Velora::bindings
