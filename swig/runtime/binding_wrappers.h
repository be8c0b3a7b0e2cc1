// The wrappers a declaration instantiates: each is a plain lua_CFunction
// made from a member, function or constructor, so a call costs no lookup of
// what to call. Arguments are converted before the native call and results
// pushed after it; only the native call itself runs under CallNative.
#pragma once

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

#include "foundation/lua/lua_call.h"
#include "swig/runtime/binding_values.h"

namespace velora::swig {

template <class F>
struct Signature;
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {
  using Class = const C;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

template <class F>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
};

namespace detail {

template <class... A, size_t... I>
std::tuple<typename Arg<A>::Held...> GetArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first,
                                             std::tuple<A...>*, std::index_sequence<I...>) {
  // Braces: converted left to right, so the first bad argument is the one reported.
  return std::tuple<typename Arg<A>::Held...>{Arg<A>::Get(L, first + static_cast<int>(I))...};
}

template <class Args>
auto GetArgs(lua_State* L, int first) {
  return GetArgs(L, first, static_cast<Args*>(nullptr), std::make_index_sequence<std::tuple_size_v<Args>>());
}

template <class Args, class Held, size_t... I, class Call>
decltype(auto) Apply(Held& held, std::index_sequence<I...>, Call&& call) {
  return call(Arg<std::tuple_element_t<I, Args>>::Pass(std::get<I>(held))...);
}

// Runs the native call and pushes its result.
template <class Result, class Kind, class Args, class Held, class Call>
int Finish(lua_State* L, Held& held, Call&& call) {
  auto native = [&]() -> Result {
    return Apply<Args>(held, std::make_index_sequence<std::tuple_size_v<Args>>(), call);
  };
  if constexpr (std::is_void_v<Result>) {
    zentrix::CallNative(L, native);
    return 0;
  } else {
    return PushResult<Result, Kind>(L, zentrix::CallNative(L, native));
  }
}

// The object of a member call. A nil self would reach native code as a null
// object; raising here keeps `object.Method()` (no colon) from crashing.
template <class C>
C* Self(lua_State* L) {
  C* self = ToObject<std::remove_const_t<C>>(L, 1);
  if (self == nullptr) InvalidArgument(L, 1);
  return self;
}

}  // namespace detail

template <auto Member, class Kind = ByType>
int Method(lua_State* L) {
  using S = Signature<decltype(Member)>;
  auto* self = detail::Self<typename S::Class>(L);
  auto held = detail::GetArgs<typename S::Args>(L, 2);
  return detail::Finish<typename S::Result, Kind, typename S::Args>(
      L, held, [self](auto&&... a) -> decltype(auto) { return (self->*Member)(std::forward<decltype(a)>(a)...); });
}

template <auto Native, class Kind = ByType>
int Function(lua_State* L) {
  using S = Signature<decltype(Native)>;
  auto held = detail::GetArgs<typename S::Args>(L, 1);
  return detail::Finish<typename S::Result, Kind, typename S::Args>(
      L, held, [](auto&&... a) -> decltype(auto) { return Native(std::forward<decltype(a)>(a)...); });
}

// A data member read as an attribute; events answer their script face.
template <auto Field, class Kind = ByType>
int FieldGetter(lua_State* L) {
  auto* self = detail::Self<typename MemberOf<decltype(Field)>::Class>(L);
  return PushResult<decltype((self->*Field)), Kind>(L, self->*Field);
}

// The setter of a writable attribute. One that stores another script
// object names itself in the error text; the declaration gives it its name.
template <auto Setter>
struct SetterName {
  static inline const char* name = "";
};

template <auto Setter>
int SetterWrapper(lua_State* L) {
  using S = Signature<decltype(Setter)>;
  if constexpr (std::tuple_size_v<typename S::Args> == 1) {
    using Value = std::remove_cvref_t<std::tuple_element_t<0, typename S::Args>>;
    if constexpr (std::is_pointer_v<Value> && !kIsScalar<Value>) {
      void* pointer = nullptr;
      swig_type_info* expected = TypeOf<std::remove_pointer_t<Value>>();
      if (SWIG_Lua_ConvertPtr(L, 2, &pointer, expected) != 0) {
        lua_pushfstring(L,
                        "Error in %s, expected a %s at argument number %d\n",
                        SetterName<Setter>::name,
                        expected->str != nullptr ? expected->str : "void*",
                        2);
        return lua_error(L);
      }
    }
  }
  return Method<Setter>(L);
}

template <class T, class... A>
int Construct(lua_State* L) {
  auto held = detail::GetArgs<std::tuple<A...>>(L, 1);
  T* object = zentrix::CallNative(
      L, [&held] { return std::apply([](auto&... a) { return new T(Arg<A>::Pass(a)...); }, held); });
  if constexpr (std::is_base_of_v<RefCounted, T>) {
    // Native code may take its own references to a counted object; the
    // script's is just one of them.
    PushCounted(L, object);
  } else {
    PushOwned(L, object);
  }
  return 1;
}

// A string usable as a template argument: the error-text names of
// overloaded functions live in their dispatchers.
template <size_t N>
struct FixedString {
  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, value); }
  char value[N];
};

// Tests of the one argument overloads with the same count differ in.
template <class T>
bool IsObject(lua_State* L, int index) {
  void* pointer = nullptr;
  return lua_isuserdata(L, index) && SWIG_Lua_ConvertPtr(L, index, &pointer, TypeOf<T>()) == 0;
}
inline bool IsBoolean(lua_State* L, int index) { return lua_isboolean(L, index); }
inline bool IsNumber(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
inline bool IsString(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
inline bool IsFunction(lua_State* L, int index) { return lua_isfunction(L, index); }

inline bool AnyValue(lua_State*, int) { return true; }

using ArgumentTest = bool (*)(lua_State*, int);

// One candidate: taken when the count matches and its test passes on its
// argument; a candidate without a test takes every call of its count.
template <int Count, lua_CFunction Wrapper, int TestedArgument = 0, ArgumentTest Test = AnyValue>
struct Case {
  static bool Takes(lua_State* L, int count, lua_CFunction& last) {
    if (count != Count) return false;
    last = Wrapper;
    return Test(L, TestedArgument);
  }
};

// Candidates in the order of their tests; among those of the right count
// the last one is taken when no test passed.
template <FixedString Name, class... Cases>
int Overload(lua_State* L) {
  const int count = lua_gettop(L);
  lua_CFunction chosen = nullptr;
  (Cases::Takes(L, count, chosen) || ...);
  if (chosen == nullptr) {
    lua_pushstring(L, "No matching function for overloaded '");
    lua_pushstring(L, Name.value);
    lua_pushstring(L, "'");
    lua_concat(L, 3);
    return lua_error(L);
  }
  return chosen(L);
}

}  // namespace velora::swig
