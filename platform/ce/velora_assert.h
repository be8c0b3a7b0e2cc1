// Checks of what the code takes for granted: the thread it runs on, a lock
// its caller holds. They are on in Debug and sanitizer builds (the build
// defines VELORA_ASSERTS), where a failed check writes "Assertion failed:
// <condition> (<file>:<line>)" on the debug output and aborts. Elsewhere the
// condition is compiled but never evaluated, so that a check cannot rot and
// costs nothing.
#pragma once

namespace ce {

#ifdef VELORA_ASSERTS
inline constexpr bool kAssertsEnabled = true;
#else
inline constexpr bool kAssertsEnabled = false;
#endif

// Reports the failed check and aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

}  // namespace ce

#ifdef VELORA_ASSERTS
#define VELORA_ASSERT(condition) \
  (static_cast<bool>(condition) ? static_cast<void>(0) : ::ce::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define VELORA_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
