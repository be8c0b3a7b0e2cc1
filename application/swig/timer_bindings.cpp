/*
 * Declares zentrix::timer as the script class timer. The constructor is overloaded by argument
 * count, and both cases hand the new timer to the script as owned. Intervals pass through the
 * 16.16 fixed-point converters in both directions, for the methods and for the interval attribute
 * alike. OnElapsed exposes the timer itself as its elapsed event, readable but not assignable.
 */
#include "application/swig/timer_bindings.h"

#include "foundation/dispatch/timer.h"

namespace Velora::bindings {
namespace {

using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;
using velora::swig::Owned;
using zentrix::timer;

// Intervals cross as the script's 16.16 number itself: 0.5 is half a second.
timer* NewTimer(double interval) { return new timer(zentrix::LuaToRawFixed(interval)); }
// The two-argument form also stores the script function as the timer's context.
timer* NewTimerWithContext(double interval, LuaFunction context) {
  return new timer(zentrix::LuaToRawFixed(interval), context);
}
// Reading converts back, so an interval set as 0.5 reads back as 0.5.
double GetInterval(timer& t) { return zentrix::RawFixedToLua(t.GetInterval()); }
void SetInterval(timer& t, double interval) { t.SetInterval(zentrix::LuaToRawFixed(interval)); }

// The timer is its own elapsed event.
zentrix::event<void(timer*, LuaFunction)>& Elapsed(timer& t) { return t; }

}  // namespace

void DeclareTimerClass(velora::swig::Module& module) {
  // The interval attribute reuses the same two converter functions as GetInterval and SetInterval.
  module.Class<timer>("timer", "zentrix::timer")
      .Slot(&timer::s_pvSwigType)
      .Constructor(
          Overload<"new_timer", Case<1, Function<&NewTimer, Owned>>, Case<2, Function<&NewTimerWithContext, Owned>>>)
      .Method<&timer::Start>("Start")
      .Method<&timer::Stop>("Stop")
      .Method("GetInterval", Function<&GetInterval>)
      .Method("SetInterval", Function<&SetInterval>)
      .Attribute("interval", Function<&GetInterval>, Function<&SetInterval>)
      .Method<&timer::GetContext>("GetContext")
      .Method<&timer::SetContext>("SetContext")
      .Attribute<&timer::GetContext, &timer::SetContext>("context")
      .Attribute("OnElapsed", Function<&Elapsed>, SWIG_Lua_set_immutable);
}

}  // namespace Velora::bindings
