// A variable of the caller that the listeners of an event may read and set
// while the event fires: the way listeners hand results back (a size, an
// item, a handled flag). It points into the firing call and is valid only
// during it; scripts receive it as an object of its own class.
#pragma once

#include "foundation/lua/lua_arguments.h"

struct swig_type_info;

namespace Velora {

template <class T>
class out_param {
 public:
  explicit out_param(T& target) : target_(&target) {}

  T get() const { return *target_; }
  void set(const T& value) const { *target_ = value; }

  // Filled by the binding module that declares the class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

 private:
  T* target_;
};

// The listener's own copy, not owned by the script. Found by
// argument-dependent lookup from the events' pushes.
template <class T>
void PushToLua(LuaCallContext& context, out_param<T>& value) {
  zentrix::PushToLua(context, zentrix::SwigScriptObject{out_param<T>::s_pvSwigType, &value, false});
}

}  // namespace Velora
