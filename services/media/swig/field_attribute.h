// A data member of a script class as a read-write attribute.
#pragma once

#include <utility>

#include "swig/runtime/binding_module.h"

namespace Velora::Services::Melvane::bindings {

template <auto Field>
struct FieldOf;
template <class C, class V, V C::*Field>
struct FieldOf<Field> {
  static V Get(C& object) { return object.*Field; }
  static void Set(C& object, V value) { object.*Field = std::move(value); }
};

template <auto Field>
void FieldAttribute(auto& builder, const char* name) {
  builder.Attribute(name, velora::swig::Function<&FieldOf<Field>::Get>, velora::swig::Function<&FieldOf<Field>::Set>);
}

}  // namespace Velora::Services::Melvane::bindings
