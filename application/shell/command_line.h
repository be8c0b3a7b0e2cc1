// The shell's command line of long options: go to a page, back or home, push
// a history entry, store in-memory settings, switch tracing and its outputs,
// change the UI mode or the root path, or close. Every command line comes to
// the UI thread here: the program's own, a later start's and the test value
// in the registry.
#pragma once

#include <string>

namespace Velora {

// A line the parser rejects (an unknown option, a missing value, a stray
// word, an ambiguous prefix) is dropped whole.
void ExecuteCommandLine(const std::u16string& text);

}  // namespace Velora
