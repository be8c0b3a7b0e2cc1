/*
 * Declares the "MyKindred_manager_svc" script module once and opens it into a Lua state. It holds
 * the carousel class, whose getters are bound directly, with hand-written wrappers for
 * SetZorb4GizmoActive, GetTickCount and ToInteger and its change events as read-only attributes.
 * It also holds the Ellipse class with a free creating function, and the action constants as
 * integers. The hand-written wrappers read their receiver through Self and convert between Lua
 * numbers and 16.16 words.
 */
#include "operators/favourites/swig/my_kindred_script_module.h"

#include <algorithm>
#include <cmath>

#include "foundation/lua/lua_values.h"
#include "operators/favourites/ellipse.h"
#include "operators/favourites/zeq_my_kindred.h"
#include "platform/ce/time/clock.h"
#include "services/common/out_param_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using namespace Velora::Operator::RVN::MyKindred;

// The object a method is called on: nil passes, another class does not.
template <class T>
T* Self(lua_State* L) {
  T* self = velora::swig::ToObject<T>(L, 1);
  // Only a non-nil value of another type raises; callers that need an object check for null
  // themselves.
  if (self == nullptr && !lua_isnil(L, 1)) velora::swig::InvalidArgument(L, 1);
  return self;
}

// The tick count as the phone's scripts saw it: shifted into 16.16, so the
// script reads it modulo 65536 as a signed number.
int GetTickCount(lua_State* L) {
  // Checked only to reject a wrong receiver; the result is not used.
  Self<ZeqMyKindred>(L);
  // A tick count of 70000 leaves 0x11700000, which the script reads as 4464, that is, 70000 mod
  // 65536.
  lua_pushnumber(L, zentrix::RawFixedToLua(static_cast<int32_t>(::GetTickCount() << 16)));
  return 1;
}

// The whole part through single precision, as the phone computed it from
// the 16.16 word nearest to the script's number.
int ToInteger(lua_State* L) {
  Self<ZeqMyKindred>(L);
  const double scaled = std::nearbyint(lua_tonumber(L, 2) * 65536.0);
  const auto raw = static_cast<int32_t>(std::clamp(scaled, double{INT32_MIN}, double{INT32_MAX}));
  // Truncates toward zero: 2.75 becomes raw 180224 and returns 2, while -2.75 returns -2.
  lua_pushnumber(L, static_cast<int32_t>(static_cast<float>(raw) * (1.0f / 65536.0f)));
  return 1;
}

int SetZorb4GizmoActive(lua_State* L) {
  ZeqMyKindred* self = Self<ZeqMyKindred>(L);
  // Unlike the getters, this method treats a nil receiver as an error.
  if (self == nullptr) return luaL_error(L, "SetZorb4GizmoActive: no ZeqMyKindred");
  self->SetZorb4GizmoActive(lua_toboolean(L, 2) != 0);
  return 0;
}

// Coordinates and radii are kept as 16.16 words.
int NewEllipse(lua_State* L) {
  // Called as a plain function, so the radii are arguments 1 and 2; radii of 40.5 and 30 are kept
  // as 40 and 30 whole units.
  auto* ellipse = new Ellipse(zentrix::LuaToRawFixed(lua_tonumber(L, 1)), zentrix::LuaToRawFixed(lua_tonumber(L, 2)));
  // The final 1 gives Lua ownership, so its collector deletes the Ellipse.
  SWIG_Lua_NewPointerObj(L, ellipse, velora::swig::TypeOf<Ellipse>(), 1);
  return 1;
}

int SetCenter(lua_State* L) {
  Ellipse* self = Self<Ellipse>(L);
  if (self == nullptr) return luaL_error(L, "SetCenter: no Ellipse");
  self->SetCenter(zentrix::LuaToRawFixed(lua_tonumber(L, 2)), zentrix::LuaToRawFixed(lua_tonumber(L, 3)));
  return 0;
}

// One wrapper is made for each position member: an angle of 90.0 reaches it as 0x5A0000, and the
// result returns as a Lua number.
template <int32_t (Ellipse::*Position)(int32_t) const>
int GetPos(lua_State* L) {
  const Ellipse* self = Self<Ellipse>(L);
  if (self == nullptr) return luaL_error(L, "GetPos: no Ellipse");
  lua_pushnumber(L, zentrix::RawFixedToLua((self->*Position)(zentrix::LuaToRawFixed(lua_tonumber(L, 2)))));
  return 1;
}

// The events are the object's own, which scripts may not replace.
int ImmutableField(lua_State* L) { return SWIG_Lua_set_immutable(L); }

template <auto Field>
void ChangeEvent(velora::swig::ClassBuilder<ZeqMyKindred>& carousel, const char* name) {
  // Scripts read the event through the field getter; any assignment raises through ImmutableField.
  carousel.Attribute(name, velora::swig::FieldGetter<Field>, ImmutableField);
}

void DeclareCarousel(velora::swig::Module& m) {
  m.UseEvents();
  auto carousel = m.Class<ZeqMyKindred>("ZeqMyKindred", "Velora::Operator::RVN::MyKindred::ZeqMyKindred");
  carousel.Constructor<>()
      .Method<&ZeqMyKindred::GetContactName>("GetContactName")
      .Method<&ZeqMyKindred::GetContactPhone>("GetContactPhone")
      .Method<&ZeqMyKindred::GetContactImagePath>("GetContactImagePath")
      .Method<&ZeqMyKindred::GetMissedCallCount>("GetMissedCallCount")
      .Method<&ZeqMyKindred::GetUnReadMessagesCount>("GetUnReadMessagesCount")
      .Method<&ZeqMyKindred::GetBirthdayDaysCount>("GetBirthdayDaysCount")
      .Method<&ZeqMyKindred::GetAnniversaryDayCount>("GetAnniversaryDayCount")
      .Method<&ZeqMyKindred::GetNotifications>("GetNotifications")
      .Method<&ZeqMyKindred::GetMinimizedEnabled>("GetMinimizedEnabled")
      .Method<&ZeqMyKindred::GetMinimizedTimerCount>("GetMinimizedTimerCount")
      .Method<&ZeqMyKindred::GetMicroIconDuration>("GetMicroIconDuration")
      .Method<&ZeqMyKindred::GetCarouselThreshold>("GetCarouselThreshold")
      .Method("SetZorb4GizmoActive", SetZorb4GizmoActive)
      .Method<&ZeqMyKindred::IsVeloraEnabled>("IsVeloraEnabled")
      .Method<&ZeqMyKindred::GetWheelFilterCount>("GetWheelFilterCount")
      .Method("GetTickCount", GetTickCount)
      .Method("ToInteger", ToInteger)
      .Method<&ZeqMyKindred::NotifyZorb4Service>("NotifyZorb4Service");
  ChangeEvent<&ZeqMyKindred::OnZorb4Update>(carousel, "OnZorb4Update");
  ChangeEvent<&ZeqMyKindred::OnSendKeyUpdate>(carousel, "OnSendKeyUpdate");
  ChangeEvent<&ZeqMyKindred::OnGizmoStatusUpdate>(carousel, "OnGizmoStatusUpdate");
  ChangeEvent<&ZeqMyKindred::OnTimeDateFmtUpdate>(carousel, "OnTimeDateFmtUpdate");
  ChangeEvent<&ZeqMyKindred::OnMinimizeModeUpdate>(carousel, "OnMinimizeModeUpdate");
  m.Class<Ellipse>("Ellipse", "Velora::Operator::RVN::MyKindred::Ellipse")
      .Method("SetCenter", SetCenter)
      .Method("GetPosX", GetPos<&Ellipse::GetPosX>)
      .Method("GetPosY", GetPos<&Ellipse::GetPosY>);
  // The Ellipse class has no constructor binding, so scripts create an ellipse through this module
  // function.
  m.Function("Ellipse", NewEllipse);
  const std::pair<const char*, Zorb4Mop> actions[] = {
      {"Zorb4_MOP_ADD", Zorb4_MOP_ADD},
      {"Zorb4_MOP_OPEN", Zorb4_MOP_OPEN},
      {"Zorb4_MOP_CALL", Zorb4_MOP_CALL},
      {"Zorb4_MOP_SMS", Zorb4_MOP_SMS},
      {"Zorb4_MOP_MMS", Zorb4_MOP_MMS},
      {"Zorb4_MOP_EMAIL", Zorb4_MOP_EMAIL},
      {"Zorb4_MOP_ACTLOG", Zorb4_MOP_ACTLOG},
      {"Zorb4_MOP_EDIT", Zorb4_MOP_EDIT},
      {"Zorb4_MOP_REPLACE", Zorb4_MOP_REPLACE},
      {"Zorb4_MOP_FAVORITE", Zorb4_MOP_FAVORITE},
      {"Zorb4_MOP_SETTINGS", Zorb4_MOP_SETTINGS},
  };
  // Each action is published as a module integer under its C++ name.
  for (const auto& [name, value] : actions) m.Integer(name, value);
}

velora::swig::Module& MyKindredModule() {
  // The declaration is built on the first open and shared by every later one.
  static velora::swig::Module module = [] {
    velora::swig::Module m("MyKindred_manager_svc");
    DeclareOutParamBool(m);
    DeclareCarousel(m);
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_MyKindred_manager_svc(lua_State* L) { return MyKindredModule().Open(L); }
