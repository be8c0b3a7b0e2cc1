// The script class of a watched registry value, declared alike by every
// module that hands one out. Its change event keeps the value's script object
// (and so whatever that one pins) alive while a script holds the event.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services {

template <class Value>
void DeclareWatchedValue(velora::swig::Module& m, const char* scriptName, const char* nativeName) {
  m.Class<Value>(scriptName, nativeName)
      .template Method<&Value::GetValue>("GetValue")
      .template Method<&Value::SetValue>("SetValue")
      .template Method<&Value::GetExists>("GetExists")
      .template Attribute<&Value::GetValue, &Value::SetValue>("Value")
      .template Attribute<&Value::GetExists>("Exists")
      .template Event<&Value::OnValueChanged, velora::swig::Dependent>("OnValueChanged");
}

}  // namespace Velora::Services
