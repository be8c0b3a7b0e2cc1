// An event's out-parameter: listeners, native or script, write a result into
// a variable of the code that fires. Scripts get it as a script object that
// reads and writes through the pointer, valid only while the event fires.
#pragma once

#include "foundation/lua/script_object.h"
#include "swig/runtime/binding_types.h"

template <class T>
class out_param final : public zentrix::IGetScriptObject {
 public:
  explicit out_param(T& target) : target_(&target) {}

  T get() const { return *target_; }
  void set(T value) { *target_ = value; }

  zentrix::SwigScriptObject GetScriptObject() override { return {velora::swig::TypeOf<out_param>(), this, false}; }

 private:
  T* target_;
};
