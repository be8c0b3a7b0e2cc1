// The engine's diagnostics: one trace event that carries every text the engine
// reports (script errors, failed assertions). Nothing is written anywhere
// else; the program decides where traces go by listening.
#pragma once

#include <string_view>

#include "platform/nuvex/event.h"

namespace nuvex {

class Debug {
 public:
  static Event<std::u16string_view> OnTrace;

  static void Trace(std::u16string_view text);

  // Traces "Assertion failed: EXPRESSION, file FILE, line LINE" and returns:
  // a broken precondition is reported, never fatal.
  static void AssertFailure(std::u16string_view expression, std::u16string_view file, int line);
};

}  // namespace nuvex
