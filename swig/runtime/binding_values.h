// How each argument and result crosses a wrapper, chosen by its declared
// type. Scalars and text go through the one set of boundary conversions;
// every other type is a bound class.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <exception>
#include <type_traits>
#include <utility>

#include "foundation/events/event.h"
#include "foundation/lua/lua_function.h"
#include "foundation/lua/lua_values.h"
#include "foundation/strings/bstring.h"
#include "swig/runtime/binding_types.h"

namespace velora::swig {

// Ownership of a pointer or reference result; By the declared type unless a
// declaration says otherwise.
struct ByType {};
struct Reference {};
struct Owned {};
struct Dependent {};         // lives inside the object at argument 1 and pins it
struct CountedDependent {};  // as Dependent, holding a reference of its own too
struct SharedDependent {};   // as Dependent, holding a share of its own too

[[noreturn]] inline void InvalidArgument(lua_State* L, int index) {
  lua_pushfstring(L, "Invalid argument %d", index);
  lua_error(L);
  // lua_error does not return; the C++ Lua does not say so.
  std::terminate();
}

template <class T>
T* ToObject(lua_State* L, int index) {
  void* pointer = nullptr;
  if (SWIG_Lua_ConvertPtr(L, index, &pointer, TypeOf<T>()) != 0) InvalidArgument(L, index);
  return static_cast<T*>(pointer);
}

template <class T>
inline constexpr bool kIsText = std::is_same_v<std::remove_cvref_t<T>, Velora::string>;
template <class T>
inline constexpr bool kIsHandle = std::is_same_v<std::remove_cvref_t<T>, LuaFunction>;
template <class T>
inline constexpr bool kIsScalar =
    zentrix::ScriptInteger<std::remove_cvref_t<T>> || std::is_floating_point_v<std::remove_cvref_t<T>> ||
    std::is_same_v<std::remove_cvref_t<T>, bool> || kIsText<T> || kIsHandle<T>;

template <class T>
struct IsIntrusive : std::false_type {};
template <class T>
struct IsIntrusive<boost::intrusive_ptr<T>> : std::true_type {};

template <class T>
struct IsEvent : std::false_type {};
template <class S>
struct IsEvent<zentrix::event<S>> : std::true_type {};

// Argument P as held while the native call runs, and as passed to it.
template <class P>
struct Arg {
  using Bare = std::remove_cvref_t<P>;
  static constexpr bool kObjectByReference = std::is_reference_v<P> && !kIsScalar<P> && !IsIntrusive<Bare>::value;
  using Held = std::conditional_t<kObjectByReference, std::remove_reference_t<P>*, Bare>;

  static Held Get(lua_State* L, int index) {
    if constexpr (std::is_same_v<Bare, bool>) {
      return lua_toboolean(L, index) != 0;
    } else if constexpr (zentrix::ScriptInteger<Bare>) {
      if constexpr (std::is_unsigned_v<Bare>) {
        return static_cast<Bare>(zentrix::ToUInt32(L, index));
      } else {
        return static_cast<Bare>(zentrix::ToInt32(L, index));
      }
    } else if constexpr (std::is_floating_point_v<Bare>) {
      return static_cast<Bare>(lua_tonumber(L, index));
    } else if constexpr (kIsText<P>) {
      return zentrix::ToString(L, index);
    } else if constexpr (kIsHandle<P>) {
      return LuaFunction(L, index);
    } else if constexpr (IsIntrusive<Bare>::value) {
      return Bare(ToObject<typename Bare::element_type>(L, index));
    } else if constexpr (std::is_pointer_v<Bare>) {
      static_assert(std::is_class_v<std::remove_pointer_t<Bare>>, "a pointer argument is a bound class");
      return ToObject<std::remove_pointer_t<Bare>>(L, index);
    } else if constexpr (kObjectByReference) {
      Held object = ToObject<std::remove_reference_t<P>>(L, index);
      if (object == nullptr) InvalidArgument(L, index);
      return object;
    } else {
      static_assert(std::is_class_v<Bare>, "an argument is a scalar, text, a handle or a bound class");
      Bare* object = ToObject<Bare>(L, index);
      if (object == nullptr) InvalidArgument(L, index);
      return *object;
    }
  }

  static P Pass(Held& held) {
    if constexpr (kObjectByReference) {
      return *held;
    } else if constexpr (std::is_reference_v<P>) {
      return held;
    } else {
      return std::move(held);
    }
  }
};

template <class Kind, class T>
void PushObject(lua_State* L, T* object) {
  if constexpr (std::is_same_v<Kind, Dependent>) {
    PushDependent(L, object);
  } else if constexpr (std::is_same_v<Kind, CountedDependent>) {
    PushCountedDependent(L, object);
  } else if constexpr (std::is_same_v<Kind, SharedDependent>) {
    PushSharedDependent(L, object);
  } else if constexpr (std::is_same_v<Kind, Owned>) {
    PushOwned(L, object);
  } else {
    PushReference(L, object);
  }
}

// Pushes a result of type R; answers the number of results.
template <class R, class Kind = ByType>
int PushResult(lua_State* L, R&& result) {
  using Bare = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<Bare, bool>) {
    lua_pushboolean(L, result ? 1 : 0);
  } else if constexpr (zentrix::ScriptInteger<Bare>) {
    zentrix::PushInteger(L, result);
  } else if constexpr (std::is_floating_point_v<Bare>) {
    zentrix::PushFloat(L, static_cast<double>(result));
  } else if constexpr (kIsText<R>) {
    zentrix::PushString(L, result);
  } else if constexpr (std::is_same_v<Bare, const char*> || std::is_same_v<Bare, char*>) {
    lua_pushstring(L, result);
  } else if constexpr (kIsHandle<R>) {
    if (!result.Push(L)) lua_pushnil(L);
  } else if constexpr (IsIntrusive<Bare>::value) {
    PushCounted(L, result.get());
  } else if constexpr (IsEvent<Bare>::value) {
    PushObject<Kind>(L, static_cast<zentrix::detail::ILuaEvent*>(&result));
  } else if constexpr (std::is_pointer_v<Bare>) {
    static_assert(std::is_class_v<std::remove_pointer_t<Bare>>, "a pointer result is a bound class");
    PushObject<Kind>(L, result);
  } else if constexpr (std::is_lvalue_reference_v<R>) {
    PushObject<Kind>(L, &result);
  } else {
    // A value result is copied onto the heap for the script to own.
    PushOwned(L, new Bare(std::forward<R>(result)));
  }
  return 1;
}

}  // namespace velora::swig
