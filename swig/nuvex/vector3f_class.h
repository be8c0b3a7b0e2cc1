// The script class "Vector3F" of the engine's sizes and positions, declared
// alike by every module that hands them to scripts or takes them:
// Vector3F() is zero, Vector3F(x, y, z) takes the three axes, and x, y and z
// are read-write attributes.
#pragma once

#include "platform/nuvex/vector3f.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

struct Vector3FAxes {
  static nuvex::Vector3F* New(float x, float y, float z) { return new nuvex::Vector3F{x, y, z}; }
  template <float nuvex::Vector3F::*Axis>
  static float Get(const nuvex::Vector3F& vector) {
    return vector.*Axis;
  }
  template <float nuvex::Vector3F::*Axis>
  static void Set(nuvex::Vector3F& vector, float value) {
    vector.*Axis = value;
  }
};

inline void DeclareVector3F(velora::swig::Module& m) {
  using velora::swig::Case;
  using velora::swig::Function;
  using V = Vector3FAxes;
  m.Class<nuvex::Vector3F>("Vector3F", "nuvex::Vector3F")
      .Slot(&nuvex::Vector3F::s_pvSwigType)
      .Constructor(velora::swig::Overload<"new_Vector3F",
                                          Case<0, velora::swig::Construct<nuvex::Vector3F>>,
                                          Case<3, Function<&V::New, velora::swig::Owned>>>)
      .Attribute("x", Function<&V::Get<&nuvex::Vector3F::x>>, Function<&V::Set<&nuvex::Vector3F::x>>)
      .Attribute("y", Function<&V::Get<&nuvex::Vector3F::y>>, Function<&V::Set<&nuvex::Vector3F::y>>)
      .Attribute("z", Function<&V::Get<&nuvex::Vector3F::z>>, Function<&V::Set<&nuvex::Vector3F::z>>);
}

}  // namespace Velora::bindings
