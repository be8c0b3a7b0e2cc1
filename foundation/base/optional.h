// An optional value {set flag, value}, as conversions and look-ups answer it.
#pragma once

#include <utility>

namespace zentrix {

template <class T>
struct optional {
  bool set = false;
  T value{};

  optional() = default;
  optional(T v) : set(true), value(std::move(v)) {}

  explicit operator bool() const { return set; }

  // An unset optional equals only an unset one.
  friend bool operator==(const optional& a, const optional& b) {
    return a.set == b.set && (!a.set || a.value == b.value);
  }
};

}  // namespace zentrix
