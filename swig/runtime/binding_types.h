// The process-wide type record of each native type a module declares, and
// how its objects are pushed under each ownership kind.
#pragma once

#include <memory>
#include <type_traits>

#include "foundation/base/ref_counted.h"
#include "swig/runtime/swig_runtime.h"

namespace velora::swig {

template <class T>
struct TypeRecord {
  static inline swig_type_info info{};
};

// One record per native type for the whole process: every module that names
// the type shares it, so objects cross between modules without a lookup.
template <class T>
swig_type_info* TypeOf() {
  return &TypeRecord<std::remove_cv_t<T>>::info;
}

template <class Derived, class Base>
void* Upcast(void* pointer) {
  return static_cast<Base*>(static_cast<Derived*>(pointer));
}

template <class T>
void Delete(void* pointer) {
  delete static_cast<T*>(pointer);
}

inline void ReleaseReference(void* counted) { static_cast<RefCounted*>(counted)->Release(); }

// The ownership kinds a wrapper chooses from.
template <class T>
void PushReference(lua_State* L, T* object) {
  SWIG_Lua_NewPointerObj(L, const_cast<std::remove_cv_t<T>*>(object), TypeOf<T>(), 0);
}

template <class T>
void PushOwned(lua_State* L, T* object) {
  swig_type_info* type = TypeOf<T>();
  if (type->clientdata != nullptr) {
    SWIG_Lua_NewPointerObj(L, object, type, 1);
  } else {
    // A type without a script class has no class destructor: the object
    // carries its own, so that collecting it still frees it.
    using Bare = std::remove_cv_t<T>;
    SWIG_Lua_NewPointerObj(L, const_cast<Bare*>(object), type, 1, Delete<Bare>, const_cast<Bare*>(object));
  }
}

// Answers the script object pushed, null for nil.
template <class T>
nuvex::SwigObject* PushCounted(lua_State* L, T* object) {
  if (object == nullptr) {
    lua_pushnil(L);
    return nullptr;
  }
  RefCounted* counted = object;
  counted->AddRef();
  return SWIG_Lua_NewPointerObj(L, const_cast<std::remove_cv_t<T>*>(object), TypeOf<T>(), 1, ReleaseReference, counted);
}

template <class T>
void PushDependent(lua_State* L, T* object) {
  SWIG_Lua_NewDepPointerObj(L, const_cast<std::remove_cv_t<T>*>(object), TypeOf<T>());
}

// A counted object inside the one at argument 1: the script object holds a
// reference of its own and pins its owner too, so that no change of the
// owner (a rebuilt or reset list) frees the object under the script.
template <class T>
void PushCountedDependent(lua_State* L, T* object) {
  if (nuvex::SwigObject* pushed = PushCounted(L, object)) SWIG_Lua_PinOwner(L, pushed);
}

// An object its owner holds by std::shared_ptr, able to give a share of itself.
template <class T>
concept SharedFromThis = requires(T& object) {
  object.weak_from_this().lock();
};

template <class T>
void ReleaseShare(void* share) {
  delete static_cast<std::shared_ptr<T>*>(share);
}

// A shared object inside the one at argument 1: the script object holds a
// share of its own and pins its owner too, so that the owner letting it go
// (a live list dropping it) frees nothing under the script. An object no
// shared_ptr holds is pushed as a plain dependent.
template <SharedFromThis T>
void PushSharedDependent(lua_State* L, T* object) {
  using Bare = std::remove_cv_t<T>;
  std::shared_ptr<Bare> share = object != nullptr ? const_cast<Bare*>(object)->weak_from_this().lock() : nullptr;
  if (share == nullptr) {
    PushDependent(L, object);
    return;
  }
  auto* held = new std::shared_ptr<Bare>(std::move(share));
  SWIG_Lua_PinOwner(L, SWIG_Lua_NewPointerObj(L, held->get(), TypeOf<T>(), 1, ReleaseShare<Bare>, held));
}

}  // namespace velora::swig
