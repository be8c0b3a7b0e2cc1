// The script class of a std::vector as the bindings show one: size,
// max_size, empty, clear, push_back, pop_back, front, back, __getitem and
// __setitem (the last two reached by indexing the object with a number).
// Indexes count from 0; reaching outside the vector (an index, or front,
// back and pop_back of an empty one) is the Lua error
// "SWIG_IndexError:in vector::<member>()" and changes nothing. Integer
// elements cross as script numbers; class elements as copies, the ones read
// owned by the script.
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>

#include "foundation/lua/lua_values.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

// MaxSize is the phone's native figure for max_size. The phone's binding
// shifted it into 16.16 within 32 bits, so a script reads only its low 16
// bits as a signed number (0x3FFFFFFF reads as -1).
template <class Vector, int32_t MaxSize>
class VectorBinding {
 public:
  using Element = typename Vector::value_type;

  static void Declare(velora::swig::Module& m, const char* scriptName, const char* nativeName) {
    m.Class<Vector>(scriptName, nativeName)
        .Method("size", Size)
        .Method("max_size", MaxSizeOf)
        .Method("empty", Empty)
        .Method("clear", Clear)
        .Method("push_back", PushBack)
        .Method("pop_back", PopBack)
        .Method("front", Front)
        .Method("back", Back)
        .Method("__getitem", GetItem)
        .Method("__setitem", SetItem);
  }

 private:
  static Vector& Self(lua_State* L) {
    Vector* self = velora::swig::ToObject<Vector>(L, 1);
    if (self == nullptr) velora::swig::InvalidArgument(L, 1);
    return *self;
  }

  [[noreturn]] static void IndexError(lua_State* L, const char* member) {
    lua_pushfstring(L, "%s:%s", "SWIG_IndexError", member);
    lua_error(L);
    std::terminate();
  }

  // The index at argument 2, checked against the vector.
  static size_t Index(lua_State* L, const Vector& vector, const char* member) {
    const int32_t index = zentrix::ToInt32(L, 2);
    if (index < 0 || static_cast<size_t>(index) >= vector.size()) IndexError(L, member);
    return static_cast<size_t>(index);
  }

  static Element Take(lua_State* L, int index) {
    if constexpr (std::is_class_v<Element>) {
      Element* element = velora::swig::ToObject<Element>(L, index);
      if (element == nullptr) velora::swig::InvalidArgument(L, index);
      return *element;
    } else {
      return static_cast<Element>(zentrix::ToInt32(L, index));
    }
  }

  static int Push(lua_State* L, const Element& element) {
    if constexpr (std::is_class_v<Element>) {
      velora::swig::PushOwned(L, new Element(element));
    } else {
      zentrix::PushInteger(L, element);
    }
    return 1;
  }

  static int Size(lua_State* L) {
    zentrix::PushInteger(L, static_cast<uint32_t>(Self(L).size()));
    return 1;
  }

  static int MaxSizeOf(lua_State* L) {
    Self(L);
    lua_pushnumber(L, zentrix::RawFixedToLua(static_cast<int32_t>(static_cast<uint32_t>(MaxSize) << 16)));
    return 1;
  }

  static int Empty(lua_State* L) {
    lua_pushboolean(L, Self(L).empty() ? 1 : 0);
    return 1;
  }

  static int Clear(lua_State* L) {
    Self(L).clear();
    return 0;
  }

  static int PushBack(lua_State* L) {
    Vector& vector = Self(L);
    vector.push_back(Take(L, 2));
    return 0;
  }

  static int PopBack(lua_State* L) {
    Vector& vector = Self(L);
    if (vector.empty()) IndexError(L, "in vector::pop_back()");
    vector.pop_back();
    return 0;
  }

  static int Front(lua_State* L) {
    Vector& vector = Self(L);
    if (vector.empty()) IndexError(L, "in vector::front()");
    return Push(L, vector.front());
  }

  static int Back(lua_State* L) {
    Vector& vector = Self(L);
    if (vector.empty()) IndexError(L, "in vector::back()");
    return Push(L, vector.back());
  }

  static int GetItem(lua_State* L) {
    Vector& vector = Self(L);
    return Push(L, vector[Index(L, vector, "in vector::__getitem__()")]);
  }

  static int SetItem(lua_State* L) {
    Vector& vector = Self(L);
    const size_t index = Index(L, vector, "in vector::__setitem__()");
    vector[index] = Take(L, 3);
    return 0;
  }
};

}  // namespace Velora::bindings
