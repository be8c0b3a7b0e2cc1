// The script classes "out_param_..." of event out-parameters, declared alike
// by every module that carries them: get, set and the read-write attribute
// value. set with a script object of another type names itself in its error
// text ("Error in out_paramIListItemp_2_set, ...").
#pragma once

#include <string>

#include "foundation/lists/out_param.h"
#include "swig/runtime/binding_module.h"

template <class T>
void DeclareOutParam(velora::swig::Module& m, const char* name, const char* native) {
  using Param = out_param<T>;
  m.Class<Param>(name, native)
      .Slot(&Param::s_pvSwigType)
      .template Method<&Param::get>("get")
      .template Attribute<&Param::get, &Param::set>("value")
      .Method("set", velora::swig::SetterWrapper<&Param::set>);
  // The attribute and the method share one wrapper; the error text names the
  // method, whichever of the two was called.
  velora::swig::SetterName<& Param::set>::name = m.Keep(std::string(name) + "_set");
}

inline void DeclareOutParamBool(velora::swig::Module& m) {
  DeclareOutParam<bool>(m, "out_param_bool", "out_param<bool >");
}
