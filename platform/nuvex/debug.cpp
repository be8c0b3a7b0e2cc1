/*
 * Sends every trace and assertion report through the OnTrace event, and formats each failed
 * assertion into one line of text.
 */
#include "platform/nuvex/debug.h"

#include "platform/ce/format.h"

namespace nuvex {

Event<std::u16string_view> Debug::OnTrace;

void Debug::Trace(std::u16string_view text) { OnTrace.Fire(text); }

void Debug::AssertFailure(std::u16string_view expression, std::u16string_view file, int line) {
  Trace(ce::Format(u"Assertion failed: %s, file %s, line %d", expression, file, line));
}

}  // namespace nuvex
