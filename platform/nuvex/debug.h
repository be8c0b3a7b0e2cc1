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

// Reports a broken precondition of the engine's templates with its condition
// text and goes on; the caller decides what to do after a false one.
#define NUVEX_CHECK(condition) NUVEX_CHECK_AS(condition, #condition)

// The same, for a condition whose C++ differs from the text the engine's
// header reports (a cast for a signed-unsigned comparison, another name).
#define NUVEX_CHECK_AS(condition, text) \
  ((condition) ? true : (::nuvex::Debug::AssertFailure(u"" text, u"" __FILE__, __LINE__), false))
