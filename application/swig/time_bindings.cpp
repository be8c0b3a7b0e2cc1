/*
 * Declares the script classes Time and Store, an __int64 type, a digit helper and three
 * enumerations on the given binding module. Small free functions adapt Time's overloaded members,
 * so that each Overload case names one function and is chosen by argument count, and, for the
 * format calls, by whether argument 2 is a number. Store's setters are wrapped as well. Two raw
 * Lua functions push results that fit no declared class: the file time becomes an owned heap
 * int64_t, and a missing value-changed event becomes nil.
 */
#include "application/swig/time_bindings.h"

#include "services/common/lifetime.h"
#include "services/common/number/number_utilities.h"
#include "services/common/store/store.h"
#include "services/common/time/time.h"

namespace Velora::bindings {
namespace {

using Services::DateFormatOptions;
using Services::Lifetime;
using Services::Lifetime_Application;
using Services::Lifetime_Permanent;
using Services::Store;
using Services::Time;
using Services::TimeFormatOptions;
using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;

// Each GetTimeString and GetDateString overload gets its own name so an Overload case can point at
// it. For time:GetTimeString(TimeFormatOptions.ExcludeTimeMarker), the enumeration value arrives
// as a number, so the IsNumber test on argument 2 picks the options case. A picture string fails
// that test and falls through to the picture case.
Velora::string TimeByOptions(Time& time, TimeFormatOptions options) { return time.GetTimeString(options); }
Velora::string TimeByPicture(Time& time, Velora::string picture) { return time.GetTimeString(picture); }
Velora::string DateByOptions(Time& time, DateFormatOptions options) { return time.GetDateString(options); }
Velora::string DateByPicture(Time& time, Velora::string picture) { return time.GetDateString(picture); }

// Case counts include the receiver. time:IsSameDay(other) is 2 arguments and reaches SameDay,
// while time:IsSameDay(other, 1, 0) is 4 arguments and reaches SameDayMonths.
bool SameDay(Time& time, const Time& other) { return time.IsSameDay(other); }
bool SameDayYears(Time& time, const Time& other, int32_t years) { return time.IsSameDay(other, years); }
bool SameDayMonths(Time& time, const Time& other, int32_t years, int32_t months) {
  return time.IsSameDay(other, years, months);
}
bool SameDayDays(Time& time, const Time& other, int32_t years, int32_t months, int32_t days) {
  return time.IsSameDay(other, years, months, days);
}

// The file time has no script class: scripts hand the object on.
int FileTimeInt64(lua_State* L) {
  // Argument 1 must be a Time object; otherwise InvalidArgument reports argument 1 to the script.
  Time* time = velora::swig::ToObject<Time>(L, 1);
  if (time == nullptr) velora::swig::InvalidArgument(L, 1);
  // The heap int64_t passes to the script value as owned, typed by the __int64 registration in
  // DeclareTimeAndStoreClasses.
  velora::swig::PushOwned(L, new int64_t(time->GetFileTimeInt64()));
  return 1;
}

// Scripts get nothing back from the setters.
void SetString(Store& store, Lifetime lifetime, const Velora::string& name, const Velora::string& value) {
  store.SetStringValue(lifetime, name, value);
}
void SetInt(Store& store, Lifetime lifetime, const Velora::string& name, int32_t value) {
  store.SetIntValue(lifetime, name, value);
}

// Nil for a lifetime the store has no provider for.
int ValueChangedEvent(lua_State* L) {
  Store* store = velora::swig::ToObject<Store>(L, 1);
  if (store == nullptr) velora::swig::InvalidArgument(L, 1);
  // The lifetime arrives as a plain number, as Lifetime.Application or Lifetime.Permanent from the
  // enumeration below, and is cast straight to Lifetime.
  const auto lifetime = static_cast<Lifetime>(zentrix::ToInt32(L, 2));
  const Velora::string name = zentrix::ToString(L, 3);
  // The store's lookup runs through CallNative with name and lifetime captured by reference; both
  // locals outlive the call.
  zentrix::event<void()>* event = zentrix::CallNative(L, [&] { return store->GetValueChangedEvent(lifetime, name); });
  if (event == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  // The event is pushed as a reference to the store's own event object, so script handlers attach
  // to that event.
  return velora::swig::PushResult<zentrix::event<void()>&>(L, *event);
}

}  // namespace

void DeclareTimeAndStoreClasses(velora::swig::Module& module) {
  // Most getters are declared twice, as a method and as a read-only attribute, so time:GetYear()
  // and time.Year give the same result. IsValid appears as the method IsValidScript and the
  // attribute IsValid.
  module.Class<Time>("Time", "Velora::Services::Time")
      .Constructor<>()
      .Static<&Time::GetNow>("GetNow")
      .Static<&Time::GetMinutesBetweenTheseTwoTimes>("GetMinutesBetweenTheseTwoTimes")
      .Method("GetTimeString",
              Overload<"Time_GetTimeString",
                       Case<2, Function<&TimeByOptions>, 2, velora::swig::IsNumber>,
                       Case<2, Function<&TimeByPicture>>>)
      .Method("GetDateString",
              Overload<"Time_GetDateString",
                       Case<2, Function<&DateByOptions>, 2, velora::swig::IsNumber>,
                       Case<2, Function<&DateByPicture>>>)
      .Method<&Time::IsToday>("IsToday")
      .Method<&Time::IsYesterday>("IsYesterday")
      .Method<&Time::IsWithinLastWeek>("IsWithinLastWeek")
      .Method<&Time::IsWithinTwentyFourHours>("IsWithinTwentyFourHours")
      .Method("IsSameDay",
              Overload<"Time_IsSameDay",
                       Case<2, Function<&SameDay>>,
                       Case<3, Function<&SameDayYears>>,
                       Case<4, Function<&SameDayMonths>>,
                       Case<5, Function<&SameDayDays>>>)
      .Method<&Time::GetYear>("GetYear")
      .Attribute<&Time::GetYear>("Year")
      .Method<&Time::GetMonth>("GetMonth")
      .Attribute<&Time::GetMonth>("Month")
      .Method<&Time::GetDay>("GetDay")
      .Attribute<&Time::GetDay>("Day")
      .Method<&Time::GetHour>("GetHour")
      .Attribute<&Time::GetHour>("Hour")
      .Method<&Time::GetMinute>("GetMinute")
      .Attribute<&Time::GetMinute>("Minute")
      .Method<&Time::GetIsAM>("GetIsAM")
      .Attribute<&Time::GetIsAM>("IsAM")
      .Method<&Time::GetIsPM>("GetIsPM")
      .Attribute<&Time::GetIsPM>("IsPM")
      .Method<&Time::GetIsTwentyFourHour>("GetIsTwentyFourHour")
      .Attribute<&Time::GetIsTwentyFourHour>("IsTwentyFourHour")
      .Method<&Time::IsValid>("IsValidScript")
      .Attribute<&Time::IsValid>("IsValid")
      .Method("GetFileTimeInt64", FileTimeInt64)
      .Method<&Time::ToUTC>("ToUTC")
      .Method<&Time::ToLocal>("ToLocal");
  // Names int64_t for scripts so that the value pushed by GetFileTimeInt64 has a declared type.
  module.Type<int64_t>("__int64");
  module.Function<&Services::NumberUtilities::GetDigit>("NumberUtilities_GetDigit");
  // GetValueChangedEvent is the raw Lua function ValueChangedEvent rather than a member binding,
  // so it can return nil.
  module.Class<Store>("Store", "Velora::Services::Store")
      .Method("SetStringValue", Function<&SetString>)
      .Method<&Store::GetStringValue>("GetStringValue")
      .Method("SetIntValue", Function<&SetInt>)
      .Method<&Store::GetIntValue>("GetIntValue")
      .Method("GetValueChangedEvent", ValueChangedEvent);
  // Each enumeration maps script names to the C++ values that the Time and Store calls take.
  module.Enumeration<TimeFormatOptions>(
      "TimeFormatOptions",
      "Velora::Services::TimeFormatOptions",
      {{"Default", TimeFormatOptions::Default}, {"ExcludeTimeMarker", TimeFormatOptions::ExcludeTimeMarker}});
  module.Enumeration<DateFormatOptions>("DateFormatOptions",
                                        "Velora::Services::DateFormatOptions",
                                        {{"Default", DateFormatOptions::Default},
                                         {"UseShortDate", DateFormatOptions::UseShortDate},
                                         {"UseLongDate", DateFormatOptions::UseLongDate},
                                         {"UseDayOfWeek", DateFormatOptions::UseDayOfWeek},
                                         {"UseYearMonth", DateFormatOptions::UseYearMonth}});
  // These two names are the lifetimes that ValueChangedEvent and the Store setters expect as their
  // first argument.
  module.Enumeration<Lifetime>("Lifetime",
                               "Velora::Services::Lifetime",
                               {{"Application", Lifetime_Application}, {"Permanent", Lifetime_Permanent}});
}

}  // namespace Velora::bindings
