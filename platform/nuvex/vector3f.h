// A size or position of the engine's scene in three axes.
#pragma once

struct swig_type_info;

namespace nuvex {

struct Vector3F {
  float x = 0;
  float y = 0;
  float z = 0;
  bool operator==(const Vector3F&) const = default;

  // Filled by the binding module that declares the class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;
};

}  // namespace nuvex
