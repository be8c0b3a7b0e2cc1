// Points where a process is in the middle of changing what every process of
// its device root shares: a number taken and not yet recorded, a record
// written beside its place and not yet renamed into it. A process may be
// stopped at any of them (a debugger, Ctrl-Z); tests stop one there on
// purpose to show that the others neither wait nor lose anything meanwhile.
#pragma once

#include <string_view>

namespace ce {

using ChangePointHook = void (*)(std::string_view point);

// One hook for the whole process; null takes it away.
void SetChangePointHook(ChangePointHook hook);
// Tells the hook, if there is one, that the point is reached.
void ReachChangePoint(std::string_view point);

}  // namespace ce
