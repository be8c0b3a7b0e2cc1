// Looks inside a string's shared header, whose layout is fixed: the engine
// library runs the same header code on it.
#pragma once

#include <string>

#include "foundation/strings/bstring.h"

namespace velora::testing {

inline Bstrlib::BStringHeader* HeaderOf(const Bstrlib::BString& s) {
  static_assert(sizeof(Bstrlib::BString) == sizeof(void*));
  return *reinterpret_cast<Bstrlib::BStringHeader* const*>(&s);
}

inline int32_t CapacityOf(const Bstrlib::BString& s) { return HeaderOf(s) ? HeaderOf(s)->record.capacity : 0; }
inline int32_t ReferencesOf(const Bstrlib::BString& s) { return HeaderOf(s) ? HeaderOf(s)->references.load() : 0; }

inline std::u16string Text(const Bstrlib::BString& s) { return std::u16string(s.c_str(), s.length()); }

}  // namespace velora::testing
