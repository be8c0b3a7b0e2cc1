// An event's out-parameter: listeners, native or script, write a result into
// a variable of the code that fires (a size, a row, a handled flag). Scripts
// get it as a script object that reads and writes through the pointer,
// valid only while the event fires.
#pragma once

#include "foundation/lua/script_object.h"

struct swig_type_info;

template <class T>
class out_param final : public zentrix::IGetScriptObject {
 public:
  explicit out_param(T& target) : target_(&target) {}

  T get() const { return *target_; }
  void set(T value) { *target_ = value; }

  zentrix::SwigScriptObject GetScriptObject() override { return {s_pvSwigType, this, false}; }

  // Filled by the binding module that declares the class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

 private:
  T* target_;
};
