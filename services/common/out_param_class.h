// The script class "out_param_bool", declared alike by every module that
// carries it: get, set and the read-write attribute value.
#pragma once

#include "foundation/lists/out_param.h"
#include "swig/runtime/binding_module.h"

inline void DeclareOutParamBool(velora::swig::Module& m) {
  m.Class<out_param<bool>>("out_param_bool", "out_param<bool >")
      .Slot(&out_param<bool>::s_pvSwigType)
      .Method<&out_param<bool>::get>("get")
      .Method<&out_param<bool>::set>("set")
      .Attribute<&out_param<bool>::get, &out_param<bool>::set>("value");
}
