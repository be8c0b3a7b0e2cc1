// The script class of an optional value: HasValue, and GetValue answering
// the value as its type crosses (text as a plain string, an object as a new
// copy the script owns); an unset optional answers the value type's default.
#pragma once

#include "foundation/base/optional.h"
#include "swig/runtime/binding_module.h"

namespace velora::swig {

template <class T>
struct OptionalMembers {
  static bool HasValue(zentrix::optional<T>& optional) { return optional.set; }
  static T GetValue(zentrix::optional<T>& optional) { return optional.value; }
};

template <class T>
ClassBuilder<zentrix::optional<T>> DeclareOptional(Module& module, const char* scriptName, const char* nativeName) {
  return module.Class<zentrix::optional<T>>(scriptName, nativeName)
      .Method("HasValue", Function<&OptionalMembers<T>::HasValue>)
      .Method("GetValue", Function<&OptionalMembers<T>::GetValue>);
}

}  // namespace velora::swig
